#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "core/CIniFile.h"
#include "app/CloudErrorTexts.h"

// Every translation key that the program looks up is in the English language file, so no
// installation shows a bare key (a fresh one names its root group by "DeviceGroud").
class TestTranslationKeys : public QObject
{
    Q_OBJECT

    static QString unescape(const QString &literal)
    {
        QString out;
        for (int i = 0; i < literal.size(); ++i) {
            if (literal.at(i) == QLatin1Char('\\') && i + 1 < literal.size())
                ++i;
            out += literal.at(i);
        }
        return out;
    }

    // Keys written as literals in translate(...) calls, the tool functions' tr("...") and the login
    // screens' LoginText("...").
    static QMap<QString, QString> keysInSources()
    {
        const QRegularExpression call(
            QStringLiteral("\\b(?:translate|tr|LoginText)\\(\\s*(?:(?:QStringLiteral|QString::fromUtf8|QLatin1String|QString)\\s*\\(\\s*)?"
                           "\"((?:[^\"\\\\]|\\\\.)*)\""));
        QMap<QString, QString> keys; // key -> where it was seen
        const QString root = QStringLiteral(KORVEL_SOURCE_DIR);
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/"))
                || relative.startsWith(QLatin1String("bench/")) || relative.startsWith(QLatin1String(".")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                const int line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                keys.insert(unescape(match.captured(1)), QStringLiteral("%1:%2").arg(relative).arg(line));
            }
        }
        return keys;
    }

private slots:
    void everyKeyTheProgramUsesIsInEnglish()
    {
        QMap<QString, QString> keys = keysInSources();
        // The scan must see the lookups it is meant to guard.
        for (const char *known : {"DeviceGroud", "Channel", "vennel", "OlvarCloud", "Unknow error",
                                  "toolFuction.Unknown error!"})
            QVERIFY2(keys.contains(QString::fromUtf8(known)), known);
        // The cloud-account result texts are keys of their own, kept in a table.
        for (int code = -1; code <= 200000; ++code)
            if (const char *text = CloudErrorEnglishText(code))
                keys.insert(QString::fromUtf8(text), QStringLiteral("cloud result %1").arg(code));

        const CIniFile english(QStringLiteral(KORVEL_SOURCE_DIR "/resources/Language/English.ini"));
        QCOMPARE(english.get(QStringLiteral("Info/Language")), QStringLiteral("English"));
        QStringList missing;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (english.get(QStringLiteral("String/") + it.key()).isEmpty())
                missing << QStringLiteral("%1 (%2)").arg(it.key(), it.value());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
    }
};

QTEST_GUILESS_MAIN(TestTranslationKeys)
#include "TestTranslationKeys.moc"
