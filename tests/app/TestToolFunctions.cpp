/*
 * Tests the free helper functions used across the program: error texts for inner messages, process
 * command strings, string and path splitting, resolution and time-field conversion, disk space
 * queries, bounded byte copies and octagon geometry. initTestCase builds a language tree in a
 * temporary folder and loads it into the CInitLanguage singleton once. Every later text lookup is
 * then translated where the Test language has an entry and otherwise comes back as its key. The
 * message() helper packs id, result and param[1] into an Inner_Msg_t for the error-text checks.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#include "app/CInitLanguage.h"
#include "app/OperationErrorTexts.h"
#include "core/ToolFunctions.h"
#include "msg/InnerMsg.h"

namespace {
// Sets only msgId, result and param[1]; the rows vary just these.
Inner_Msg_t message(int id, int result, intptr_t param1)
{
    Inner_Msg_t m;
    m.msgId = id;
    m.result = result;
    m.param[1] = param1;
    return m;
}
}

class TestToolFunctions : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tree;

private slots:
    void initTestCase()
    {
        // A language where every text differs from its key shows that translation is applied.
        QDir(m_tree.path()).mkpath("bin");
        QDir(m_tree.path()).mkpath("Language");
        QDir(m_tree.path()).mkpath("Organization");
        QFile lang(m_tree.path() + "/Language/Test.ini");
        QVERIFY(lang.open(QIODevice::WriteOnly));
        lang.write("[Info]\nLanguage=Test\n[String]\n"
                   "toolFuction.Unknown error!=T-unknown\n"
                   "toolFuction.Success!=T-success\n"
                   "toolFuction.Capture error:Disk full!=T-disk\n"
                   "LiveView.Connecting device now=T-connecting\n");
        lang.close();
        QFile cfg(m_tree.path() + "/Organization/Config.ini");
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write("[System]\nLanguage=Test\n");
        cfg.close();
        // init receives a path through bin/.. and must still read Config.ini there; its
        // Language=Test matches the [Info] Language of Test.ini.
        CInitLanguage::GetInstance()->refreshLists(m_tree.path() + "/bin");
        QVERIFY(CInitLanguage::GetInstance()->init(m_tree.path() + "/bin/../Organization/Config.ini"));
    }

    void operationErrorTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("param1");
        QTest::addColumn<QString>("text");
        // For id 16 the result picks the text: -2 is translated, while -3 falls back to an
        // untranslated key. Id 9 ignores result, ids 3 and 6 read param1, and an unknown id such
        // as 77 gives an empty string.
        QTest::newRow("snapshot disk full") << 16 << -2 << 0 << "T-disk";
        QTest::newRow("snapshot other") << 16 << -3 << 0 << "toolFuction.Capture error:Unknown error!";
        QTest::newRow("snapshot no power") << 16 << -8 << 0 << "toolFuction.Capture error:No power!";
        QTest::newRow("playback opened") << 403 << -10 << 0 << "toolFuction.The channel is opened!";
        // Result -6 of id 403 has no text of its own and gives the translated unknown-error text.
        QTest::newRow("playback -6") << 403 << -6 << 0 << "T-unknown";
        QTest::newRow("notification ignores result") << 9 << 123 << 5 << "toolFuction.Playback or download error!";
        QTest::newRow("open channel") << 3 << 0 << -12 << "toolFuction.Connect Camera Failed!";
        QTest::newRow("rtsp") << 6 << 0 << -1 << "toolFuction.Rtsp error!";
        QTest::newRow("stream other") << 6 << 0 << -2 << "T-unknown";
        QTest::newRow("other id") << 77 << -1 << -1 << "";
    }
    void operationErrorTexts()
    {
        QFETCH(int, id);
        QFETCH(int, result);
        QFETCH(int, param1);
        QFETCH(QString, text);
        QCOMPARE(GetOperationErrorText(message(id, result, param1)), text);
    }

    void openChannelTexts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // 0 gives the success text; -1 and -2 have no entry of their own and fall back to the
        // unknown-error text.
        QTest::newRow("0") << 0 << "T-success";
        QTest::newRow("-1") << -1 << "T-unknown";
        QTest::newRow("-2") << -2 << "T-unknown";
        QTest::newRow("-3") << -3 << "toolFuction.The device is not online!";
        QTest::newRow("-5") << -5 << "toolFuction.Network time out";
        QTest::newRow("-7") << -7 << "toolFuction.Can't find the device!";
        QTest::newRow("-11") << -11 << "toolFuction.Error Happens When Open Channel";
        QTest::newRow("-13") << -13 << "toolFuction.The digi channel has not connected!";
        QTest::newRow("-14") << -14 << "toolFuction.Camera Is Opened";
    }
    void openChannelTexts()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(GetOpenChannelErrorText(message(3, 0, value)), text);
    }

    // What a live window says of a failed open (3) and of a closed stream (6): a window waiting for
    // its lost device tells of the loss and of the reconnection, never "Unknown error!"; one that
    // does not wait tells the error.
    void liveWindowTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("awaitingDevice");
        QTest::addColumn<QString>("text");
        // While waiting for the device, every open failure code, even an unmapped one like -2,
        // becomes the connecting text, while 0 still reports success.
        QTest::newRow("reopen unreachable") << 3 << -1 << true << "T-connecting";
        QTest::newRow("reopen not online") << 3 << -3 << true << "T-connecting";
        QTest::newRow("reopen timed out") << 3 << -5 << true << "T-connecting";
        QTest::newRow("reopen camera refused") << 3 << -12 << true << "T-connecting";
        QTest::newRow("reopen unmapped code") << 3 << -2 << true << "T-connecting";
        QTest::newRow("reopened") << 3 << 0 << true << "T-success";
        QTest::newRow("open unreachable") << 3 << -1 << false << "T-unknown";
        QTest::newRow("open not online") << 3 << -3 << false << "toolFuction.The device is not online!";
        QTest::newRow("open camera refused") << 3 << -12 << false << "toolFuction.Connect Camera Failed!";
        // A closed stream keeps its event classes apart only when not waiting: while waiting, -2
        // and -1 both say the device is not online; otherwise they give unknown error and RTSP
        // error.
        QTest::newRow("stream of a lost device, event 0 or 8")
            << 6 << -2 << true << "toolFuction.The device is not online!";
        QTest::newRow("stream of a lost device, events 1 to 6")
            << 6 << -1 << true << "toolFuction.The device is not online!";
        QTest::newRow("stream failed alone, event 0 or 8") << 6 << -2 << false << "T-unknown";
        QTest::newRow("stream failed alone, events 1 to 6") << 6 << -1 << false << "toolFuction.Rtsp error!";
        QTest::newRow("other ids as they were") << 403 << 0 << true << "T-unknown";
    }
    void liveWindowTexts()
    {
        QFETCH(int, id);
        QFETCH(int, code);
        QFETCH(bool, awaitingDevice);
        QFETCH(QString, text);
        // Result is 0 except for id 403, where -6 repeats the "playback -6" row and shows that ids
        // other than 3 and 6 ignore awaitingDevice.
        QCOMPARE(LiveWindowText(message(id, id == 403 ? -6 : 0, code), awaitingDevice), text);
    }

    void processCommands()
    {
        // Codes 0 to 5 each produce a "qprocess::" line ending in a newline that parses back to
        // the same code.
        for (unsigned code = 0; code < 6; ++code) {
            QString text;
            GetProcessCommandText(code, text);
            QVERIFY(text.startsWith("qprocess::") && text.endsWith("\n"));
            int back = -1;
            ParseProcessCommand(text, back);
            QCOMPARE(back, int(code));
        }
        QString text = "keep";
        // 6 is out of range and leaves the given text untouched.
        GetProcessCommandText(6, text);
        QCOMPARE(text, QString("keep"));
        GetProcessCommandText(2, text);
        QCOMPARE(text, QString("qprocess::resum\n"));
        int code = 9;
        // Parsing needs the trailing newline and lower case: neither line changes code from 9.
        ParseProcessCommand("qprocess::start", code);
        ParseProcessCommand("QPROCESS::START\n", code);
        QCOMPARE(code, 9);
    }

    void splitPair_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        // Splits at the first colon and returns 0. An empty left part, no colon or empty text
        // return -1 and leave both outputs as "L" and "R", while an empty right part is accepted.
        QTest::newRow("12:3") << "12:3" << 0 << "12"
                              << "3";
        QTest::newRow(":3") << ":3" << -1 << "L"
                            << "R";
        QTest::newRow("12:") << "12:" << 0 << "12"
                             << "";
        QTest::newRow("1:2:3") << "1:2:3" << 0 << "1"
                               << "2:3";
        QTest::newRow("no colon") << "123" << -1 << "L"
                                  << "R";
        QTest::newRow("empty") << "" << -1 << "L"
                               << "R";
    }
    void splitPair()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QString l = "L", r = "R";
        QCOMPARE(SplitPair(text, l, r), result);
        QCOMPARE(l, left);
        QCOMPARE(r, right);
    }

    void keyPrefixAndPaths()
    {
        // The prefix is the text before the first colon, lower-cased; without a colon it is empty.
        QCOMPARE(GetKeyPrefixLower("D:/record/x.avi"), QString("d"));
        QCOMPARE(GetKeyPrefixLower("AbC:1"), QString("abc"));
        QCOMPARE(GetKeyPrefixLower("norecord"), QString());
        QString dir, name;
        SplitPath("/a/b/c.txt", dir, name);
        // The folder part keeps its trailing slash, and a bare name gives an empty folder.
        QCOMPARE(dir, QString("/a/b/"));
        QCOMPARE(name, QString("c.txt"));
        SplitPath("c.txt", dir, name);
        QCOMPARE(dir, QString());
        QCOMPARE(name, QString("c.txt"));
        // Paths are made relative to the application's folder, so its parent becomes "..".
        const QString parent = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
        QCOMPARE(ToRelativePath(parent + "/Organization/x.xml"), QString("../Organization/x.xml"));
    }

    void parseResolution_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Blanks around the star are allowed. A missing star or an empty width leaves both at -1,
        // while a non-numeric width turns into 0 and the height is still read.
        QTest::newRow("blanks") << "1920 * 1080" << 1920 << 1080;
        QTest::newRow("plain") << "704*576" << 704 << 576;
        QTest::newRow("leading star") << "*1080" << -1 << -1;
        QTest::newRow("no star") << "1920x1080" << -1 << -1;
        QTest::newRow("not a number") << "abc*576" << 0 << 576;
    }
    void parseResolution()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        int w = -1, h = -1;
        ParseResolution(text, w, h);
        QCOMPARE(w, width);
        QCOMPARE(h, height);
    }

    void timeFields()
    {
        // Fixing TZ and calling tzset makes the conversions independent of the machine's time
        // zone.
        qputenv("TZ", "UTC");
        tzset();
        TimeFields in;
        // 2024 is a leap year, so the day after 28 February is the 29th, exactly 86,400 s later.
        in.year = 2024;
        in.month = 2;
        in.day = 28;
        in.hour = 23;
        in.minute = 30;
        in.second = 0;
        TimeFields out;
        QCOMPARE(NextDayFields(in, out), 0);
        QCOMPARE(out.year, 2024);
        QCOMPARE(out.month, 2);
        QCOMPARE(out.day, 29);
        QCOMPARE(out.hour, 23);
        QCOMPARE(out.minute, 30);
        QCOMPARE(FieldsToTime(out) - FieldsToTime(in), int64_t(86400));
        // 0x100000000 + 86400 leaves 86,400 in the low 32 bits, one day after the epoch, which is
        // 2 January 1970.
        TimeToFields(out, int64_t(0x100000000LL) + 86400); // only the low 32 bits count
        QCOMPARE(out.year, 1970);
        QCOMPARE(out.day, 2);
    }

    void diskSpace()
    {
        unsigned value = 7;
        // The last argument chooses what is measured: 1 gives a positive value, 0 succeeds, 5
        // succeeds but yields 0, and an empty path fails.
        QVERIFY(GetDiskSpace(value, "/", 1));
        QVERIFY(value > 0);
        QVERIFY(GetDiskSpace(value, "/", 0));
        QVERIFY(GetDiskSpace(value, "/", 5));
        QCOMPARE(value, 0u);
        QVERIFY(!GetDiskSpace(value, "", 1));
        // Expected results: 0 when the need is met, -1 for an empty path and -2 for the largest
        // possible need.
        QCOMPARE(CheckDiskFreeSpace("/", 0), 0);
        // A folder that does not exist yet lies on its nearest existing ancestor's file system.
        QVERIFY(CheckDiskFreeSpace(m_tree.path() + "/not/yet/made", 0) != -1);
        QCOMPARE(CheckDiskFreeSpace("", 0), -1);
        QCOMPARE(CheckDiskFreeSpace("/", 0xFFFFFFFFu), -2);
    }

    void utf8ToAnsi_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("size");
        QTest::newRow("ascii") << QByteArray("C:/snap/1.jpg") << QByteArray("C:/snap/1.jpg") << 256;
        // A stray continuation byte is dropped. A multi-byte character cut off by the end of
        // input, or one that would not fit beside the terminating zero, is dropped whole. Size 5
        // holds "ab" plus 3 bytes but no zero, so only "ab" remains.
        QTest::newRow("stray continuation") << QByteArray("a\x80"
                                                          "b")
                                            << QByteArray("ab") << 256;
        QTest::newRow("two-byte") << QByteArray("\xC3\xA9t\xC3\xA9") << QByteArray("\xC3\xA9t\xC3\xA9") << 256;
        QTest::newRow("cut by zero") << QByteArray("ab\xE4\xB8") << QByteArray("ab") << 256;
        // Size 4 holds 3 bytes and the zero.
        QTest::newRow("area size") << QByteArray("abcdef") << QByteArray("abc") << 4;
        QTest::newRow("no split character") << QByteArray("ab\xE4\xB8\xAD") << QByteArray("ab") << 5;
    }
    void utf8ToAnsi()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QFETCH(int, size);
        char area[300];
        // Filling with '#' exposes any write beyond size: area[size] must still be '#'.
        memset(area, '#', sizeof area);
        Utf8ToAnsi(in.constData(), area, size_t(size));
        QCOMPARE(QByteArray(area), out);
        QCOMPARE(area[size], '#');
    }

    void utf8ToAnsiReturnsInputEnd()
    {
        const char text[] = "abc";
        char area[8] = {};
        // The return value points just past the last input byte read, here text + 3 at the
        // terminator.
        QCOMPARE(Utf8ToAnsi(text, area, sizeof area), text + 3);
        QCOMPARE(AnsiToText("\xC3\xA9"), QString::fromUtf8("\xC3\xA9"));
    }

    void copyToCharBuffer()
    {
        char area[8];
        memset(area, '#', sizeof area);
        // The count excludes the terminating zero. With 8 bytes at most 7 characters are kept, an
        // embedded NUL ends the copy at 2, and size 0 writes nothing.
        QCOMPARE(CopyToCharBuffer("abc", area, 8), 3);
        QCOMPARE(QByteArray(area), QByteArray("abc"));
        QCOMPARE(area[4], '#');
        memset(area, '#', sizeof area);
        QCOMPARE(CopyToCharBuffer("abcdefghijk", area, 8), 7);
        QCOMPARE(QByteArray(area, 8), QByteArray("abcdefg\0", 8));
        QCOMPARE(CopyToCharBuffer(QString::fromLatin1("ab\0cd", 5), area, 8), 2);
        QCOMPARE(QByteArray(area), QByteArray("ab"));
        memset(area, '#', sizeof area);
        QCOMPARE(CopyToCharBuffer("abc", area, 0), 0);
        QCOMPARE(area[0], '#');
    }

    // The source is read no further than the bytes that can be kept, so a full fixed field
    // without a terminating zero (here exactly as long as what fits) is copied safely.
    void copyBounded_data()
    {
        QTest::addColumn<QByteArray>("source"); // placed in an area of exactly its own length
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("copied");
        QTest::newRow("fits") << QByteArray("abc", 4) << 8 << QByteArray("abc");
        QTest::newRow("full field without zero") << QByteArray("abcdefg") << 8 << QByteArray("abcdefg");
        QTest::newRow("longer, cut") << QByteArray("abcdefghijk") << 8 << QByteArray("abcdefg");
        // With size 8 only 7 bytes are kept. "abcdef" plus a two-byte character needs 8, so the
        // character goes. "abcd" plus three bytes is exactly 7 and stays. "abcde" plus three is 8
        // and is cut. Size 1 leaves only the zero.
        QTest::newRow("cut before a split character") << QByteArray("abcdef\xC3\xA9") << 8 << QByteArray("abcdef");
        QTest::newRow("three-byte character ends the field")
            << QByteArray("abcd\xE4\xB8\xAD") << 8 << QByteArray("abcd\xE4\xB8\xAD");
        QTest::newRow("three-byte character cut") << QByteArray("abcde\xE4\xB8\xAD") << 8 << QByteArray("abcde");
        QTest::newRow("size one") << QByteArray("abc") << 1 << QByteArray();
    }
    void copyBounded()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, size);
        QFETCH(QByteArray, copied);
        // The exact-length heap copy has no byte beyond the source, so any read past the allowed
        // bytes leaves the allocation.
        std::unique_ptr<char[]> exact(new char[size_t(source.size())]);
        memcpy(exact.get(), source.constData(), size_t(source.size()));
        char area[16];
        memset(area, '#', sizeof area);
        if (source.size() >= size - 1) // else the source must end in its zero, as it does
            CopyBounded(area, size_t(size), exact.get());
        else
            CopyBounded(area, size_t(size), source.constData());
        QCOMPARE(QByteArray(area), copied);
        QCOMPARE(area[size], '#');
        // A field of known width that need not end in a zero.
        memset(area, '#', sizeof area);
        // The explicit length bounds the read by itself, so the exact copy is used for every row.
        CopyBounded(area, size_t(size), exact.get(), size_t(source.size()));
        QCOMPARE(QByteArray(area), copied);
        // A null source still writes a terminating zero.
        CopyBounded(area, sizeof area, nullptr);
        QCOMPARE(area[0], '\0');
    }

    void codeMaps()
    {
        // Each pair maps an SDK code to a result code; 5, absent from the table, falls to -1.
        const int sdk[][2] = {{0, 0}, {-11200, -11}, {-11202, -12}, {-11204, -13}, {-10005, -5}, {-11201, -1}, {5, -1}};
        for (auto &row : sdk) {
            int r = 99;
            MapSdkError(row[0], r);
            QCOMPARE(r, row[1]);
        }
        int r = 0;
        // 1 and 6 classify as -1, and 0 and 7 as -2.
        ClassifyResultCode(1, r);
        QCOMPARE(r, -1);
        ClassifyResultCode(6, r);
        QCOMPARE(r, -1);
        ClassifyResultCode(0, r);
        QCOMPARE(r, -2);
        ClassifyResultCode(7, r);
        QCOMPARE(r, -2);

        // With the flag set, indexes 0 to 3 map to these codes, and TypeCodeToIndex maps each
        // back.
        const int flagged[] = {11, 12, 17, 16};
        for (unsigned i = 0; i < 4; ++i) {
            int code = -1;
            IndexToTypeCode(i, code, true);
            QCOMPARE(code, flagged[i]);
            int index = -1;
            TypeCodeToIndex(unsigned(code), index);
            QCOMPARE(index, int(i));
        }
        int code = -1;
        // Index 4 is out of range and leaves code at -1. Without the flag, indexes 1 and 2 both
        // give 2, so that mapping does not round-trip.
        IndexToTypeCode(4, code, true);
        QCOMPARE(code, -1);
        IndexToTypeCode(1, code, false);
        QCOMPARE(code, 2);
        IndexToTypeCode(2, code, false);
        QCOMPARE(code, 2);
        int index = 5;
        // Codes 1 and 3 both map back to index 0.
        TypeCodeToIndex(1, index);
        QCOMPARE(index, 0);
        TypeCodeToIndex(3, index);
        QCOMPARE(index, 0);
    }

    void octagon()
    {
        // Eight (x, y) vertices, each close to radius 30: 20² + 22² = 884 against 30² = 900, since
        // 22 is sqrt(500) rounded down.
        int pts[16];
        BuildDirectionOctagon(30, pts); // b = 20, d = sqrt(900 - 400) = 22
        const int expected[16] = {-20, -22, 0, -30, 20, -22, 30, 0, 20, 22, 0, 30, -20, 22, -30, 0};
        QCOMPARE(memcmp(pts, expected, sizeof pts), 0);
        int sector[8] = {};
        BuildOctagonSector(3, 30, 5, sector);
        const int s3[8] = {5, 5, -15, 27, -25, 5, -15, -17};
        QCOMPARE(memcmp(sector, s3, sizeof sector), 0);
        int untouched[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        // Sector 4 is rejected and the array keeps its 1s.
        BuildOctagonSector(4, 30, 5, untouched);
        QCOMPARE(untouched[0], 1);
    }

    // A 600-character argument must still return 0.
    void debugPrintfCutsLongText() { QCOMPARE(DebugPrintf("%s %d\n", QByteArray(600, 'x').constData(), 5), 0); }
};

QTEST_GUILESS_MAIN(TestToolFunctions)
#include "TestToolFunctions.moc"
