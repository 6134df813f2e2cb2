/*
 * Checks the English language file against the program's sources so that no looked-up key lacks a
 * text. keysInSources scans the source tree's .cpp and .h files, outside the build, tests, bench
 * and hidden folders, and records each key with the file and line where it was seen. It accepts
 * bare "Context.Text" literals only for contexts that contextsOfEnglish read from English.ini. The
 * main test adds the cloud result texts from their table and fails with every key that has no
 * English text. Two more tests pin the corrected English text of misspelt keys and reject texts
 * that still carry a known misspelling.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "app/CloudErrorTexts.h"
#include "core/CIniFile.h"

// Every translation key that the program looks up is in the English language file, so no
// installation shows a bare key (a fresh one names its root group by "DeviceGroud").
class TestTranslationKeys : public QObject
{
    Q_OBJECT

    static QString unescape(const QString &literal)
    {
        // Drops each backslash and keeps the character after it, so the literal body a\"b becomes
        // a"b and \n becomes a plain n, not a newline; a lone backslash at the end stays.
        QString out;
        for (int i = 0; i < literal.size(); ++i) {
            if (literal.at(i) == QLatin1Char('\\') && i + 1 < literal.size())
                ++i;
            out += literal.at(i);
        }
        return out;
    }

    // Keys written as literals in translate(...) calls, the tool functions' tr("...") and the login
    // screens' LoginText("..."); and, as `contexts` names them, every literal of the form
    // "Context.Text" with a context of the language file, whichever helper passes it on.
    static QMap<QString, QString> keysInSources(const QSet<QString> &contexts = {})
    {
        // Takes the first string literal after translate(, tr( or LoginText(, optionally wrapped
        // once in QStringLiteral(, QString::fromUtf8(, QLatin1String( or QString(. Capture 1 is
        // the literal's body with its escapes still in, e.g. Main.Apple from
        // translate(QStringLiteral("Main.Apple")).
        const QRegularExpression call(QStringLiteral(
            "\\b(?:translate|tr|LoginText)\\(\\s*(?:(?:QStringLiteral|QString::fromUtf8|QLatin1String|QString)\\s*\\(\\s*)?"
            "\"((?:[^\"\\\\]|\\\\.)*)\""));
        // Capture 1 is a letters-only context and capture 2 the rest of the literal, at least one
        // character and never across a line; "Device.Port:" splits into Device and Port:.
        const QRegularExpression contextual(QStringLiteral("\"([A-Za-z]+)\\.((?:[^\"\\\\\\n]|\\\\.)+)\""));
        // File names share the form ("Config.ini", its kept copy "Config.ini.damaged"), never a key.
        const QRegularExpression fileName(
            QStringLiteral("\\.(?:ini|png|qss|xml|wav|db|dll|so|txt|jpg|avi|mp4|h264)(?:\\.[a-z-]+)?$"));
        // insert replaces, so a key seen in several places keeps the last location scanned.
        QMap<QString, QString> keys; // key -> where it was seen
        const QString root = QStringLiteral(KORVEL_SOURCE_DIR);
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Skips the root and the slash after it, so the exclusions below test paths such as
            // "tests/app/x.cpp".
            const QString relative = path.mid(root.size() + 1);
            // "build" has no slash, so any top-level entry whose name begins with build is
            // skipped; "." skips hidden top-level folders.
            if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/"))
                || relative.startsWith(QLatin1String("bench/")) || relative.startsWith(QLatin1String(".")))
                continue;
            QFile file(path);
            // A file that cannot be opened is skipped without failing the test.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                // Counts the newlines before the match, 1-based: a match on the third line has two
                // before it.
                const int line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                keys.insert(unescape(match.captured(1)), QStringLiteral("%1:%2").arg(relative).arg(line));
            }
            for (auto m = contextual.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                // The key is the whole literal without its quotes, context included.
                const QString key = unescape(match.captured(0).mid(1).chopped(1));
                // With the default empty set, this pass keeps nothing, so only the call pattern
                // yields keys.
                if (!contexts.contains(match.captured(1)) || fileName.match(key).hasMatch())
                    continue;
                const int line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                keys.insert(key, QStringLiteral("%1:%2").arg(relative).arg(line));
            }
        }
        return keys;
    }

    static QString englishPath() { return QStringLiteral(KORVEL_SOURCE_DIR "/resources/Language/English.ini"); }

    // The contexts of the language file's keys ("Device" of "Device.Port:").
    static QSet<QString> contextsOfEnglish()
    {
        QFile file(englishPath());
        QSet<QString> contexts;
        // An unreadable file gives an empty set, which the main test rejects before scanning.
        if (!file.open(QIODevice::ReadOnly))
            return contexts;
        // Only entries with a letters-only context and a dot before "=" count; a bare key such as
        // "Could=" adds no context.
        const QRegularExpression key(QStringLiteral("^([A-Za-z]+)\\.[^=]+="));
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QRegularExpressionMatch m = key.match(QString::fromUtf8(line));
            if (m.hasMatch())
                contexts << m.captured(1);
        }
        return contexts;
    }

private slots:
    // The keys keep the spelling the program looks them up by; what the screen shows is English
    // as an English speaker writes it.
    void englishTextsAreSpelledRight_data()
    {
        // Each row pairs a key, spelled as the program looks it up, with the exact English text it
        // must have.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Informasion") << "MyCtrl.Informasion"
                                     << "Information";
        QTest::newRow("Seach") << "NewTab.Seach"
                               << "Search";
        QTest::newRow("Seach Results") << "PlayBack.Seach Results"
                                       << "Search Results";
        QTest::newRow("Configration") << "NewTab.Configration"
                                      << "Configuration";
        QTest::newRow("Prewset point") << "LiveView.Prewset point"
                                       << "Preset Point";
        QTest::newRow("Offine") << "Device.Offine(Locked)"
                                << "Offline (Locked)";
        QTest::newRow("Unknow Error") << "Device.Offine(Unknow Error)"
                                      << "Offline (Unknown error)";
        QTest::newRow("Handel") << "Event.Handel"
                                << "Handle";
        QTest::newRow("Handing Preson") << "Event.Handing Preson"
                                        << "Handled By";
        QTest::newRow("Webnesday") << "EventCfg.Webnesday"
                                   << "Wednesday";
        QTest::newRow("Decice") << "Device.Decice Name:"
                                << "Device Name:";
        QTest::newRow("Finsh") << "PlayBack.Finsh Time"
                               << "Finish Time";
        QTest::newRow("Montion") << "PlayBack.Montion Record"
                                 << "Motion Record";
        QTest::newRow("Passward") << "Login.1.Passward Setting"
                                  << "1. Password Setting";
        QTest::newRow("Strengrh") << "Login.Password Strengrh"
                                  << "Password Strength";
        QTest::newRow("Comfirm") << "Login.Comfirm Password"
                                 << "Confirm Password";
        QTest::newRow("Groud") << "LiveView.Groud Name:"
                               << "Group Name:";
        QTest::newRow("Patten") << "LiveView.Patten"
                                << "Pattern";
        QTest::newRow("Auto Fous") << "LiveView.Auto Fous"
                                   << "Auto Focus";
        QTest::newRow("Sereen") << "Main.Full Sereen"
                                << "Full Screen";
        QTest::newRow("Buckup") << "Main.Buckup/Restore"
                                << "Backup/Restore";
        QTest::newRow("Apple") << "Main.Apple"
                               << "Apply";
        // The search results' last column holds the play and download buttons.
        QTest::newRow("results buttons column") << "PlayBack.Type"
                                                << "Operation";
        QTest::newRow("instant playback refused")
            << "LiveView.Instant playback needs the playback right: ask an administrator."
            << "Instant playback needs the playback right on this channel: ask an administrator for it.";
        QTest::newRow("filr") << "Device.Failed to import device config filr!"
                              << "Failed to import the device configuration file!";
        // Keys without a context are looked up in the same String group.
        QTest::newRow("Could") << "Could"
                               << "Cloud";
        QTest::newRow("Unknow error") << "Unknow error"
                                      << "Unknown error";
        QTest::newRow("Selete") << "TourTask.Selete All Plans"
                                << "Select All Plans";
        QTest::newRow("Size(KB)") << "PlayBack.Size(KB)"
                                  << "Size (KB)";
    }
    void englishTextsAreSpelledRight()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        const CIniFile english(englishPath());
        // QCOMPARE needs the exact text, so a missing key, which yields an empty text, fails here
        // too.
        QCOMPARE(english.get(QStringLiteral("String/") + key), text);
    }

    // No English text keeps a misspelling of the keys it was copied from.
    void noEnglishTextKeepsAKnownMisspelling()
    {
        QFile file(englishPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Whole words only, so a correct word that merely contains one of these spellings passes;
        // matching is case-sensitive, hence both Finsh and finsh.
        const QRegularExpression wrong(QStringLiteral(
            "\\b(?:Informasion|Seach|Configration|Prewset|Offine|Handel|Handing|Preson|Remake|Unknow|Webnesday|Decice|"
            "Finsh|finsh|Montion|Passward|Strengrh|Comfirm|Groud|Patten|Fous|Sereen|Buckup|filr|Selete|Realse|Shleter|"
            "Alaem|sucessfully|Discribe|Locition|Opreation|Cantinue|Congfig|Devide|Seleted|noy|fiest|siger|faxor|"
            "wlwmentary|Curren|Toue|undeplyed|Mainum|Imag|DiskFul|Could)\\b"));
        QStringList found;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            const int equals = text.indexOf(QLatin1Char('='));
            // Only the text after the first "=" is checked, because the keys keep their
            // misspellings; section headers and lines without a key before "=" are skipped.
            if (equals > 0 && !text.startsWith(QLatin1Char('[')) && wrong.match(text.mid(equals + 1)).hasMatch())
                found << text;
        }
        // The failure message lists every offending line, one per row.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Gathers every key from the sources and the cloud result table, then reports each one that
    // has no English text, with the place it was found.
    void everyKeyTheProgramUsesIsInEnglish()
    {
        const QSet<QString> contexts = contextsOfEnglish();
        // Guards the scan: without the file's contexts the contextual pass would accept nothing
        // and the test could pass vacuously.
        QVERIFY(contexts.contains(QStringLiteral("PlayBack")));
        // The known keys checked next prove that both the helper literals and the direct calls are
        // being picked up.
        QMap<QString, QString> keys = keysInSources(contexts);
        // Keys that reach the lookup through helpers of the pages, not translate() itself.
        for (const char *known : {"PlayBack.Size(KB)", "Device.Decice Name:", "PlayBack.Pause"})
            QVERIFY2(keys.contains(QString::fromUtf8(known)), known);
        // The scan must see the lookups it is meant to guard.
        for (const char *known :
             {"DeviceGroud", "Channel", "vennel", "OlvarCloud", "Unknow error", "toolFuction.Unknown error!"})
            QVERIFY2(keys.contains(QString::fromUtf8(known)), known);
        // The cloud-account result texts are keys of their own, kept in a table.
        for (int code = -1; code <= 200000; ++code)
            if (const char *text = CloudErrorEnglishText(code))
                keys.insert(QString::fromUtf8(text), QStringLiteral("cloud result %1").arg(code));

        // Checking Info/Language first ensures the file opened is the English one before its
        // absence of keys is trusted.
        const CIniFile english(englishPath());
        QCOMPARE(english.get(QStringLiteral("Info/Language")), QStringLiteral("English"));
        QStringList missing;
        // A key whose text is empty counts as missing, the same as one that is absent.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (english.get(QStringLiteral("String/") + it.key()).isEmpty())
                missing << QStringLiteral("%1 (%2)").arg(it.key(), it.value());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestTranslationKeys)
#include "TestTranslationKeys.moc"
