#include "app/AppStartup.h"

#include <QFile>
#include <QSettings>
#include <QTextStream>

namespace AppStartup {

QString WindowTitleFromPath(const QString &filePath)
{
    const int slash = filePath.lastIndexOf(QLatin1Char('/'));
    const int dot = filePath.lastIndexOf(QLatin1Char('.'));
    const int length = dot - slash - 1;
    return length < 0 ? filePath.mid(slash + 1) : filePath.mid(slash + 1, length);
}

QString LoadSheet(const QString &qssDir, const QString &name, const QString &resourceDir)
{
    QFile file(qssDir + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream in(&file);
    in.setCodec("utf-8");
    QString sheet = in.readAll();
    sheet.replace(QStringLiteral(".*?"), resourceDir, Qt::CaseSensitive);
    return sheet;
}

QString LoadStyleSheet(const QString &qssDir, const QString &resourceDir)
{
    return LoadSheet(qssDir, QStringLiteral("/mystylesheet.qss"), resourceDir);
}

bool IsFirstRun(const QString &dataDir)
{
    QSettings config(dataDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    return config.value(QStringLiteral("Login/First")).toString() == QLatin1String("true");
}

} // namespace AppStartup
