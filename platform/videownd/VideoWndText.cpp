/*
 * Fills a process-wide table from one section of a language file and answers lookups, falling back
 * to the English text itself as the key.
 */
#include "platform/videownd/VideoWndText.h"

#include <QFile>
#include <QTextStream>

QHash<QString, QString> &VideoWndText::Table()
{
    static QHash<QString, QString> table;
    return table;
}

void VideoWndText::Load(const QString &languageFile)
{
    QHash<QString, QString> &table = Table();
    // Cleared first, so a failed or empty load leaves every lookup returning English.
    table.clear();
    QFile file(languageFile);
    if (languageFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inStrings = false;
    const QString prefix = QStringLiteral("VideoWnd.");
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header ends the string section.
            inStrings = line == QLatin1String("[String]");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Only lines inside [String] that have a key before '=' and the VideoWnd. prefix count.
        // The key loses the prefix, the value is everything after the first '=', and a repeated
        // key keeps the last value.
        if (inStrings && eq > 0 && line.startsWith(prefix))
            table.insert(line.left(eq).mid(prefix.size()), line.mid(eq + 1));
    }
}

QString VideoWndText::Get(const char *english)
{
    const QString key = QString::fromUtf8(english);
    return Table().value(key, key);
}
