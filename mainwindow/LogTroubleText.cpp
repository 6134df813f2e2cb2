/*
 * Builds the operator's message for a log trouble code by translating a fixed text key, then
 * filling in the path with native separators and the counts. Each code uses only the arguments its
 * text needs, and an unknown code gives an empty string.
 */
#include "mainwindow/LogTroubleText.h"

#include "app/CInitLanguage.h"
#include "model/CProcessInfoDb.h"

#include <QDir>

QString LogTroubleText::Text(int trouble, int rows, int lost, const QString &path)
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    const QString file = QDir::toNativeSeparators(path);
    switch (trouble) {
    case CProcessInfoDb::LOG_NOT_WRITTEN:
        return language
            ->translate(QStringLiteral(
                "Main.The log %1 cannot be written: alarm and operation log records are kept in memory until it can be."))
            .arg(file);
    case CProcessInfoDb::LOG_ROWS_LOST:
        return language
            ->translate(
                QStringLiteral("Main.%1 log records wait for %2: further records are lost until it can be written."))
            .arg(rows)
            .arg(file);
    case CProcessInfoDb::LOG_WRITTEN_AGAIN:
        return language
            ->translate(QStringLiteral(
                "Main.The log %1 is written again: %2 records kept in memory were written, %3 were lost."))
            .arg(file)
            .arg(rows)
            .arg(lost);
    default: return QString();
    }
}
