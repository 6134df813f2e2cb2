/*
 * Checks how double-byte code-page text is converted to UTF-8, and the encoder that writes one
 * 16-bit unit as UTF-8. AnsiToUtf8WithCodePage writes into a buffer the caller provides and
 * returns a pointer to the terminator it wrote. The tests pin several cases: a cut-off or
 * unpairable pair becomes one replacement sequence, UTF-8 input passes through unchanged, and the
 * byte count is exact on each side of the UTF-8 length boundaries.
 */
#include "SDK/common/AdapterText.h"

#include <QtTest>
#include <cstring>
#include <memory>

class TestAdapterText : public QObject
{
    Q_OBJECT
private slots:
    void convertsDoubleByteText_data();
    void convertsDoubleByteText();
    void passesUtf8Unchanged();
    void clearsTheDestination();
    void encodesOneUnit_data();
    void encodesOneUnit();
};

void TestAdapterText::convertsDoubleByteText_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ascii") << QByteArray("Camera 01") << QByteArray("Camera 01");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("three-byte characters") << QByteArray("\xD6\xD0\xCE\xC4") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87");
    QTest::newRow("mixed") << QByteArray("ch\xD6\xD0"
                                         "1")
                           << QByteArray("ch\xE4\xB8\xAD"
                                         "1");
    // Characters below U+0800 take two bytes and the text goes on after them.
    QTest::newRow("middle dot") << QByteArray("a\xA1\xA4"
                                              "b")
                                << QByteArray("a\xC2\xB7"
                                              "b");
    QTest::newRow("greek") << QByteArray("\xA6\xC1\xA6\xC2 ok") << QByteArray("\xCE\xB1\xCE\xB2 ok");
    // A lead byte just before the end is not paired with the terminator.
    QTest::newRow("trailing lead byte") << QByteArray("ab\xD6") << QByteArray("ab\xEF\xBF\xBD");
    QTest::newRow("only a lead byte") << QByteArray("\x81") << QByteArray("\xEF\xBF\xBD");
    // Two bytes that do not form a pair become one replacement sequence, and the byte after them
    // is read as a character of its own.
    QTest::newRow("invalid pair") << QByteArray("\xFF\xFFz") << QByteArray("\xEF\xBF\xBDz");
}

void TestAdapterText::convertsDoubleByteText()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, expected);
    // Exactly sized buffers, so that a read past the terminator or a write past the room is caught.
    std::unique_ptr<char[]> in(new char[source.size() + 1]);
    memcpy(in.get(), source.constData(), static_cast<size_t>(source.size()) + 1);
    // The room is 2n+2 bytes. A lone lead byte becomes three bytes plus the terminator, which
    // fills 2*1+2 = 4 exactly.
    const size_t room = 2 * static_cast<size_t>(source.size()) + 2;
    std::unique_ptr<char[]> out(new char[room]);
    // The buffer is prefilled with 'x', so a missing terminator shows up as extra characters in
    // the comparison.
    memset(out.get(), 'x', room);
    char *end = AnsiToUtf8WithCodePage(in.get(), out.get(), "GBK");
    QCOMPARE(QByteArray(out.get()), expected);
    QCOMPARE(end, out.get() + expected.size());
    QCOMPARE(*end, '\0');
}

void TestAdapterText::passesUtf8Unchanged()
{
    const char source[] = "\xE4\xB8\xAD camera \xC2\xB7";
    char out[2 * sizeof source + 2];
    char *end = AnsiToUtf8WithCodePage(source, out, "UTF-8");
    QCOMPARE(QByteArray(out), QByteArray(source));
    QCOMPARE(end, out + strlen(source));
}

void TestAdapterText::clearsTheDestination()
{
    const char source[] = "ab";
    char out[6];
    memset(out, 'x', sizeof out);
    AnsiToUtf8WithCodePage(source, out, "GBK");
    // Every byte of the 2n+2 room is zeroed, here all 6 for a 2-byte source, not just the
    // terminator.
    QCOMPARE(QByteArray(out, 6), QByteArray("ab\0\0\0\0", 6));
}

void TestAdapterText::encodesOneUnit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("bytes");
    // NUL is refused with -1 rather than encoded.
    QTest::newRow("nul") << 0 << -1 << QByteArray();
    QTest::newRow("ascii") << 0x41 << 1 << QByteArray("A");
    // The rows sit on each side of the one-, two- and three-byte boundaries. A 16-bit unit never
    // needs a fourth byte, so out[4] is enough.
    QTest::newRow("last of one byte") << 0x7F << 1 << QByteArray("\x7F");
    QTest::newRow("first of two bytes") << 0x80 << 2 << QByteArray("\xC2\x80");
    QTest::newRow("last of two bytes") << 0x7FF << 2 << QByteArray("\xDF\xBF");
    QTest::newRow("first of three bytes") << 0x800 << 3 << QByteArray("\xE0\xA0\x80");
    QTest::newRow("cjk") << 0x4E2D << 3 << QByteArray("\xE4\xB8\xAD");
    QTest::newRow("last unit") << 0xFFFF << 3 << QByteArray("\xEF\xBF\xBF");
}

void TestAdapterText::encodesOneUnit()
{
    QFETCH(int, code);
    QFETCH(int, length);
    QFETCH(QByteArray, bytes);
    char out[4] = {};
    QCOMPARE(Utf8EncodeChar(out, static_cast<unsigned short>(code)), length);
    if (length > 0)
        QCOMPARE(QByteArray(out, length), bytes);
}

QTEST_APPLESS_MAIN(TestAdapterText)
#include "TestAdapterText.moc"
