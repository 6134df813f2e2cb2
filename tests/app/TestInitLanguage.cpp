/*
 * Checks CIniFile, which reads an INI file into a table looked up as "section/key", and
 * CInitLanguage. CInitLanguage lists language files in a Language folder beside the base folder,
 * chooses one by the Language value in Organization/Config.ini, and translates keys from its
 * String section, falling back to the key itself. The tests call refreshLists(bin) to build the
 * list, then init(config) to pick a file, then translate. LanguageTree extends AppTree with
 * helpers that write the language files and the config that names the chosen language.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

#include "AppTree.h"
#include "app/CInitLanguage.h"
#include "core/CIniFile.h"

namespace {
// Writes bytes to path, creating missing folders first; QVERIFY returns only from this helper, so
// a failed open is recorded as a failure while the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The [Info] section carries the Language name that the list reader shows and the config must
// match; [String] holds the translations.
QByteArray languageFile(const QByteArray &name, const QByteArray &strings)
{
    return "[Info]\nLanguage=" + name + "\nAuthor=tester\n[String]\n" + strings;
}
}

class LanguageTree : public AppTree
{
public:
    // The config sits one folder up from bin, at bin/../Organization/Config.ini, which is the path
    // init is given.
    QString config() const { return bin() + "/../Organization/Config.ini"; }
    void addLanguage(const QString &file, const QByteArray &bytes) { QVERIFY(write("Language/" + file, bytes)); }
    void chooseLanguage(const QByteArray &name)
    {
        QVERIFY(write("Organization/Config.ini", "[System]\nLanguage=" + name + "\n"));
    }
};

class TestInitLanguage : public QObject
{
    Q_OBJECT
private slots:
    void parsingRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fullKey");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QByteArray("[String]\nA.b=c\n") << "String/A.b"
                               << "c";
        // Blanks around = are kept as part of the key or the value, not trimmed.
        QTest::newRow("blank before =") << QByteArray("[String]\nA.b =c\n") << "String/A.b "
                                        << "c";
        QTest::newRow("blank after =") << QByteArray("[String]\nA.b= c\n") << "String/A.b"
                                       << " c";
        // A value ends at the next =, so the rest of the line is dropped.
        QTest::newRow("two =") << QByteArray("[String]\nk=one=two\n") << "String/k"
                               << "one";
        QTest::newRow("ends at =") << QByteArray("[String]\nk=\n") << "String/k"
                                   << "";
        // A repeated key keeps its last value.
        QTest::newRow("later wins") << QByteArray("[String]\nk=1\nk=2\n") << "String/k"
                                    << "2";
        QTest::newRow("blanks in header") << QByteArray("[ String ]\nk=v\n") << " String /k"
                                          << "v";
        // A line before any header lands in the section with an empty name, looked up as "/k".
        QTest::newRow("before any header") << QByteArray("k=v\n[String]\n") << "/k"
                                           << "v";
        // A line with brackets opens a section named by the line without them, so x=[a] starts
        // section x=a and k lands there.
        QTest::newRow("brackets in a value line") << QByteArray("[String]\nx=[a]\nk=v\n") << "x=a/k"
                                                  << "v";
        // Line endings are stripped whole, so no CR stays on the value.
        QTest::newRow("CR LF") << QByteArray("[String]\r\nk=v\r\n") << "String/k"
                               << "v";
        // A UTF-8 byte-order mark before the first header is skipped.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[String]\nk=v\n") << "String/k"
                                         << "v";
        QTest::newRow("UTF-8 without mark")
            << QByteArray("[String]\nk=\xE4\xB8\xAD\n") << "String/k" << QString::fromUtf8("\xE4\xB8\xAD");
        // A semicolon does not start a comment: a line with no = becomes a key with an empty
        // value.
        QTest::newRow("comment ignored") << QByteArray("[String]\n; note\nk=v\n") << "String/; note"
                                         << "";
    }
    void parsingRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fullKey);
        QFETCH(QString, value);
        QTemporaryDir dir;
        writeFile(dir.filePath("x.ini"), text);
        CIniFile ini(dir.filePath("x.ini"));
        QCOMPARE(ini.get(fullKey), value);
    }

    void missingFileGivesEmptyTable()
    {
        // Neither a missing file nor an empty path is an error; both give an empty table, and get
        // returns a null string.
        CIniFile none("/no/such/file.ini");
        QCOMPARE(none.get("String/k"), QString());
        CIniFile empty{QString()};
        QCOMPARE(empty.get("/"), QString());
    }

    void translatesAndFallsBackToKey()
    {
        LanguageTree tree;
        tree.addLanguage("English.ini",
                         languageFile("English", "MyCtrl.OK=OK\ntoolFuction.Success!=Done\nEmpty.Key=\n"));
        tree.chooseLanguage("English");
        CInitLanguage lang;
        QVERIFY(lang.translate("MyCtrl.OK") == "MyCtrl.OK"); // nothing loaded yet
        QVERIFY(lang.refreshLists(tree.bin()));
        QVERIFY(lang.init(tree.config()));
        QCOMPARE(lang.translate("toolFuction.Success!"), QString("Done"));
        QCOMPARE(lang.translate("MyCtrl.OK"), QString("OK"));
        QCOMPARE(lang.translate("Missing.Key"), QString("Missing.Key"));
        // An empty translation counts as missing and falls back to the key.
        QCOMPARE(lang.translate("Empty.Key"), QString("Empty.Key"));
        // Lookup is exact: a trailing blank makes a different, missing key.
        QCOMPARE(lang.translate("MyCtrl.OK "), QString("MyCtrl.OK "));
        // The current language is the file path as built from bin, with the .. left in.
        QCOMPARE(lang.currentLanguage(), tree.bin() + "/../Language/English.ini");
        QCOMPARE(lang.currentLanguageLabel(), lang.currentLanguage());
        QCOMPARE(lang.localeForLanguage(), QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void letterCaseOfTheNameMatters()
    {
        LanguageTree tree;
        tree.addLanguage("a.ini", languageFile("Chinese", "k=v\n"));
        tree.addLanguage("b.ini", languageFile("English", "k=w\n"));
        // Lower-case english matches neither listed name, so init fails and nothing is selected.
        tree.chooseLanguage("english");
        CInitLanguage lang;
        lang.refreshLists(tree.bin());
        QVERIFY(!lang.init(tree.config()));
        QCOMPARE(lang.currentLanguage(), QString());
        QCOMPARE(lang.currentLanguageLabel(), QString());
        // With nothing selected the index reads 0 and the locale still defaults to English, United
        // States.
        QCOMPARE(lang.currentLanguageIndex(), 0);
        QCOMPARE(lang.translate("k"), QString("k"));
        QCOMPARE(lang.localeForLanguage(), QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void listingRules()
    {
        LanguageTree tree;
        tree.addLanguage("a.ini", languageFile("Russian", "k=first\n"));
        tree.addLanguage("b.INI", languageFile("Russian", "k=second\n"));
        tree.addLanguage("c_ini", languageFile("Chinese", "k=third\n")); // ends in the letters ini
        tree.addLanguage("d.ini", "[Info]\nAuthor=nobody\n");            // no language name: skipped
        tree.addLanguage("e.txt", languageFile("Spanish", ""));
        tree.chooseLanguage("Chinese");
        CInitLanguage lang;
        lang.refreshLists(tree.bin());
        // Three files count: a.ini, b.INI and c_ini, whose names end in ini in either letter case;
        // d.ini lacks a Language value and e.txt does not end in ini.
        QCOMPARE(lang.languageCount(), 3);
        QCOMPARE(lang.languageNameAt(0), QString("Russian"));
        QCOMPARE(lang.languageNameAt(2), QString("Chinese"));
        // Indexes outside 0 to count - 1 give an empty name.
        QCOMPARE(lang.languageNameAt(3), QString());
        QCOMPARE(lang.languageNameAt(-1), QString());
        QVERIFY(lang.init(tree.config()));
        // Chinese is the third listed file here, c_ini, so its index is 2 and k translates to
        // third.
        QCOMPARE(lang.currentLanguageIndex(), 2);
        QCOMPARE(lang.translate("k"), QString("third"));
        QCOMPARE(lang.localeForLanguage(), QLocale(QLocale::Chinese, QLocale::China));
    }

    void firstOfTwoSameNamesIsChosen()
    {
        LanguageTree tree;
        tree.addLanguage("a.ini", languageFile("Russian", "k=first\n"));
        tree.addLanguage("b.ini", languageFile("Russian", "k=second\n"));
        tree.chooseLanguage("Russian");
        CInitLanguage lang;
        lang.refreshLists(tree.bin());
        QVERIFY(lang.init(tree.config()));
        // Both files are named Russian; a.ini, listed first, is the one init picks.
        QCOMPARE(lang.translate("k"), QString("first"));
    }

    void missingFolderAndConfig()
    {
        QTemporaryDir dir;
        CInitLanguage lang;
        // A base folder with no Language folder still lists without error and gives 0 languages;
        // init then fails on the missing config and translate returns keys unchanged.
        QVERIFY(lang.refreshLists(dir.path()));
        QCOMPARE(lang.languageCount(), 0);
        QVERIFY(!lang.init(dir.filePath("../Organization/Config.ini")));
        QCOMPARE(lang.translate("a.b"), QString("a.b"));
    }

    void skinListIsNeverSelected()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("skin/blue");
        CInitLanguage lang;
        lang.refreshLists(dir.path());
        // The base folder is kept as given, and refreshLists chooses no skin: the current skin's
        // name and folder stay empty although skin/blue exists.
        QCOMPARE(lang.baseDir(), dir.path());
        QCOMPARE(lang.currentSkinName(), QString());
        QCOMPARE(lang.currentSkinFolder(), QString());
    }

    void installedEnglishFileIsWhole()
    {
        // Both readers agree on the shipped file: the list reader finds its name, and every value
        // line lands in section String (no line of it is taken for a section header).
        const QString source = KORVEL_SOURCE_DIR "/resources/Language/English.ini";
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, QString> lines;
        bool inStrings = false;
        while (!file.atEnd()) {
            // Reads the shipped file on its own terms: Text mode turns line ends into a newline,
            // chopped(1) drops it, and each line after [String] splits like CIniFile, with the key
            // before the first = and the value up to the next.
            const QString line = QString::fromUtf8(file.readLine()).chopped(1);
            if (line == "[String]")
                inStrings = true;
            else if (inStrings)
                lines.insert(line.section('=', 0, 0), line.section('=', 1, 1));
        }
        // Over 900 entries shows the file was found and its String section read.
        QVERIFY(lines.size() > 900);

        LanguageTree tree;
        tree.mkdir("Language");
        // The shipped file is copied into a fresh tree so it is listed and selected like any
        // other.
        QVERIFY(QFile::copy(source, tree.path("Language/English.ini")));
        tree.chooseLanguage("English");
        CInitLanguage lang;
        lang.refreshLists(tree.bin());
        QCOMPARE(lang.languageNameAt(0), QString("English"));
        QVERIFY(lang.init(tree.config()));
        for (auto it = lines.constBegin(); it != lines.constEnd(); ++it) {
            // Each shipped value must be nonempty, since an empty one would fall back to its key.
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            QCOMPARE(lang.translate(it.key()), it.value());
        }
        // These keys must have real translations, not the key handed back.
        for (const char *key : {"toolFuction.Unknown error!", "toolFuction.Capture error:Disk full!", "MyCtrl.OK",
                                "TourTask.Executing TourPlan cannot be deleted!"})
            QVERIFY2(lang.translate(key) != key, key);
        // Some keys differ in spelling from their texts, so those values are checked exactly.
        QCOMPARE(lang.translate("Unknow error"), QString("Unknown error"));
        QCOMPARE(lang.translate("toolFuction.Network time out"), QString("Network timeout"));
    }

    void concurrentLookups()
    {
        LanguageTree tree;
        tree.addLanguage("English.ini", languageFile("English", "k=v\n"));
        tree.chooseLanguage("English");
        CInitLanguage lang;
        lang.refreshLists(tree.bin());
        lang.init(tree.config());
        // Four threads each do 2000 rounds of a hit and a miss after init; any answer other than v
        // or the key itself counts as wrong, and the test allows none.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        threads.reserve(4);
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) {
                    if (lang.translate("k") != "v" || lang.translate("none") != "none")
                        ++wrong;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestInitLanguage)
#include "TestInitLanguage.moc"
