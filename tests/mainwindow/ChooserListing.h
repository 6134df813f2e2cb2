#pragma once
// What a file chooser lists in a folder: the files its name filter matches ("XML Files (*.xml)",
// entries joined by ";;"), read as the file dialog reads the filter, case-sensitively as on Linux.

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

inline QStringList ChooserLists(const QString &folder, const QString &filter)
{
    static const QRegularExpression patternsOf(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    QStringList patterns;
    for (const QString &entry : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch inner = patternsOf.match(entry);
        patterns += (inner.hasMatch() ? inner.captured(1) : entry).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return QDir(folder).entryList(patterns, QDir::Files | QDir::CaseSensitive);
}
