/*
 * Checks CBlowFish, a Blowfish block cipher over 8-byte blocks with ECB, CBC and CFB modes and
 * keys of any length, against published vectors, and tests the PasswordCipher functions built on
 * it. EncryptString joins text and suffix, pads them with zeros to whole blocks, enciphers them
 * under one fixed key and writes upper-case hex. DecryptString reverses that and drops as many
 * bytes as the suffix has. EncryptText and DecryptText behave like the String pair with an empty
 * suffix, and the failing calls checked here leave their output untouched.
 */
#include <QtTest>
#include <cstring>

#include "core/CBlowFish.h"
#include "core/PasswordCipher.h"

using namespace PasswordCipher;

namespace {
// Enciphers plain under key, in the cipher's default mode, into a separate buffer of the same
// size.
QByteArray cipherBlock(const QByteArray &key, const QByteArray &plain)
{
    CBlowFish bf(reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()));
    QByteArray out(plain.size(), 0);
    bf.Encrypt(reinterpret_cast<const unsigned char *>(plain.constData()),
               reinterpret_cast<unsigned char *>(out.data()), size_t(plain.size()));
    return out;
}
}

class TestPasswordCipher : public QObject
{
    Q_OBJECT
private slots:
    void publishedVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("zero") << QByteArray("0000000000000000") << QByteArray("0000000000000000")
                              << QByteArray("4EF997456198DD78");
        QTest::newRow("ones") << QByteArray("FFFFFFFFFFFFFFFF") << QByteArray("FFFFFFFFFFFFFFFF")
                              << QByteArray("51866FD5B85ECB8A");
        QTest::newRow("3000") << QByteArray("3000000000000000") << QByteArray("1000000000000001")
                              << QByteArray("7D856F9A613063F2");
        QTest::newRow("1111") << QByteArray("1111111111111111") << QByteArray("1111111111111111")
                              << QByteArray("2466DD878B963C9D");
        QTest::newRow("0123") << QByteArray("0123456789ABCDEF") << QByteArray("1111111111111111")
                              << QByteArray("61F9C3802281B096");
        QTest::newRow("FEDC") << QByteArray("FEDCBA9876543210") << QByteArray("0123456789ABCDEF")
                              << QByteArray("0ACEAB0FC6A0A28D");
        // Keys of one and two bytes are accepted as well as eight-byte ones.
        QTest::newRow("1-byte key") << QByteArray("F0") << QByteArray("FEDCBA9876543210")
                                    << QByteArray("F9AD597C49DB005E");
        QTest::newRow("2-byte key") << QByteArray("F0E1") << QByteArray("FEDCBA9876543210")
                                    << QByteArray("E91D21C1D961A6D6");
    }
    void publishedVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // The columns hold hex; fromHex turns key and text into bytes, and the result is compared
        // as upper-case hex.
        const QByteArray k = QByteArray::fromHex(key), p = QByteArray::fromHex(plain);
        const QByteArray c = cipherBlock(k, p);
        QCOMPARE(c.toHex().toUpper(), cipher);

        CBlowFish bf(reinterpret_cast<const unsigned char *>(k.constData()), size_t(k.size()));
        QByteArray back = c;
        // Deciphering with a fresh cipher under the same key must give the plain block back.
        bf.DecryptInPlace(reinterpret_cast<unsigned char *>(back.data()), size_t(back.size()));
        QCOMPARE(back, p);
    }

    // Stored texts under the product's key 5E0B9C27D461F83A, worked out apart from this code
    // (a reference Blowfish in ECB over the zero-padded text + suffix): a stored password of an
    // existing installation must keep deciphering, so any change of key or padding fails here.
    void productKeyKnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray("3635602A27D77C1C");
        QTest::newRow("password and owner")
            << QByteArray("secret") << QByteArray("admin") << QByteArray("8482C3F2E6139AF22C4B2C03020901A8");
        QTest::newRow("one whole block adds a zero block")
            << QByteArray("12345678") << QByteArray() << QByteArray("C9E2755783C8D6E93635602A27D77C1C");
        QTest::newRow("rights of a role")
            << QByteArray("0xFFFF") << QByteArray("operator") << QByteArray("4751E1FD768E99EEA27CE1F837F2B0AD");
        QTest::newRow("two whole blocks") << QByteArray("Sommer2024!") << QByteArray("kasse")
                                          << QByteArray("F56BED92CA73C2E5250385E9407905313635602A27D77C1C");
        QTest::newRow("utf-8 text") << QByteArray("\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
                                                  "1")
                                    << QByteArray("admin")
                                    << QByteArray("63CFBDB99718E3F7B77F373A3E90C31FAB2E8DB7D3E42F0E");
    }
    void productKeyKnownAnswers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, suffix);
        QFETCH(QByteArray, stored);
        char out[256] = {};
        QVERIFY(EncryptString(text.constData(), out, suffix.constData()));
        QCOMPARE(QByteArray(out), stored);
        char back[256] = {};
        QVERIFY(DecryptString(stored.constData(), back, suffix.constData()));
        QCOMPARE(QByteArray(back), text);
        // With no suffix, the Text pair must store and read exactly what the String pair does.
        if (suffix.isEmpty()) {
            char plain[256] = {};
            QVERIFY(EncryptText(text.constData(), plain));
            QCOMPARE(QByteArray(plain), stored);
            QVERIFY(DecryptText(stored.constData(), back));
            QCOMPARE(QByteArray(back), text);
        }
    }

    void cbcVectorAndRoundTripOfEveryMode()
    {
        const QByteArray key = QByteArray::fromHex("0123456789ABCDEFF0E1D2C3B4A59687");
        CBlowFish::Block iv;
        iv.left = 0xFEDCBA98;
        iv.right = 0x76543210;
        CBlowFish bf(reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()), iv);
        QByteArray text("7654321 Now is the time for ");
        text.append(char(0)).append(3, char(0)); // 29 bytes padded with zeros to 32
        QByteArray buf = text;
        auto *p = reinterpret_cast<unsigned char *>(buf.data());
        // CBC over 32 bytes, four blocks, each chained to the one before.
        bf.EncryptInPlace(p, 32, CBlowFish::CBC);
        QCOMPARE(buf.toHex().toUpper(), QByteArray("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"));
        // The chain restarts from the construction value on every call.
        bf.DecryptInPlace(p, 32, CBlowFish::CBC);
        QCOMPARE(buf, text);
        // After the CBC round trip buf holds text again, so each mode starts from the same bytes
        // and must both change them and restore them.
        for (int mode : {int(CBlowFish::ECB), int(CBlowFish::CFB), 7}) {
            bf.EncryptInPlace(p, 32, mode);
            QVERIFY(buf != text);
            bf.DecryptInPlace(p, 32, mode);
            QCOMPARE(buf, text);
        }
    }

    void lengthNotWholeBlocksDoesNothing()
    {
        const unsigned char key[] = {1, 2, 3};
        CBlowFish bf(key, 3);
        unsigned char buf[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        // 12 is not a whole number of 8-byte blocks and 0 holds none, so both calls leave every
        // byte at 9.
        bf.EncryptInPlace(buf, 12);
        bf.EncryptInPlace(buf, 0);
        for (unsigned char c : buf)
            QCOMPARE(int(c), 9);
    }

    void encryptStringLengths_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<int>("chars");
        // The joined text is padded to the next whole block, with a block of zeros added when it
        // already ends on one: 0 or 7 bytes give one block, 16 hex characters; 8 bytes give two
        // blocks, 32.
        QTest::newRow("empty") << QByteArray() << QByteArray() << 16;
        QTest::newRow("7 bytes") << QByteArray("abc") << QByteArray("defg") << 16;
        QTest::newRow("8 bytes") << QByteArray("abcd") << QByteArray("efgh") << 32;
        // 114 + 5 = 119 bytes pad to 120, which is fifteen blocks and 240 hex characters.
        QTest::newRow("119 bytes fills 240") << QByteArray(114, 'x') << QByteArray("admin") << 240;
    }
    void encryptStringLengths()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, suffix);
        QFETCH(int, chars);
        char out[256] = {};
        QVERIFY(EncryptString(text.constData(), out, suffix.constData()));
        QCOMPARE(int(strlen(out)), chars);
        // The output uses only upper-case hex digits.
        for (int i = 0; i < chars; ++i)
            QVERIFY(strchr("0123456789ABCDEF", out[i]));

        // The decoding area holds 100 bytes: longer stored texts cannot be deciphered.
        char back[256] = {};
        // 200 hex characters decode to 100 bytes, so the 240-character row is refused and the
        // others read back.
        QCOMPARE(DecryptString(out, back, suffix.constData()), chars <= 200);
        if (chars <= 200)
            QCOMPARE(QByteArray(back), text);
    }

    void sameSuffixLengthGivesSameText()
    {
        char out[256] = {}, back[256] = {};
        QVERIFY(EncryptString("secret", out, "alice"));
        // The suffix is removed by length alone: a different five-byte suffix still gives the text
        // back.
        QVERIFY(DecryptString(out, back, "bobby"));
        QCOMPARE(QByteArray(back), QByteArray("secret"));
    }

    void zeroByteEndsTheText()
    {
        char a[256] = {}, b[256] = {};
        const char withZero[] = "pass\0word";
        // Input is read as a C string, so the bytes after an embedded zero never reach the cipher.
        QVERIFY(EncryptString(withZero, a, "x"));
        QVERIFY(EncryptString("pass", b, "x"));
        QCOMPARE(QByteArray(a), QByteArray(b));
    }

    void tooLongForTheAreaWritesNothing()
    {
        char out[256];
        memset(out, '#', sizeof out);
        // 120 joined bytes need 256 characters plus the terminating zero.
        QVERIFY(!EncryptString(QByteArray(115, 'x').constData(), out, "admin"));
        // Two thousand bytes are refused even with a 100000-byte area that could hold their 4016
        // hex characters, so the text length is limited apart from the area.
        QVERIFY(!EncryptString(QByteArray(2000, 'x').constData(), out, "", 100000));
        char small[16];
        memset(small, '#', sizeof small);
        QVERIFY(!EncryptString("", small, "", sizeof small)); // 16 characters leave no room for the zero
        for (char c : out)
            QCOMPARE(c, '#');
        for (char c : small)
            QCOMPARE(c, '#');
    }

    void malformedStoredTextIsRefused_data()
    {
        QTest::addColumn<QByteArray>("hex");
        char good[256] = {};
        EncryptString("secret", good, "admin");
        // Each row alters a correct stored text in one way, and each must be refused.
        QTest::newRow("lower case") << QByteArray(good).toLower();
        // 31 characters is an odd count; 30 decode to 15 bytes, which is not whole blocks.
        QTest::newRow("odd length") << QByteArray(good).left(31);
        QTest::newRow("not whole blocks") << QByteArray(good).left(30);
        QTest::newRow("other character") << QByteArray(good).replace(3, 1, "G");
        // 208 characters decode to 104 bytes, more than the 100-byte decoding area.
        QTest::newRow("over 100 bytes") << QByteArray(208, 'A');
        char shortText[256] = {};
        EncryptString("ab", shortText, "");
        // "ab" stored with no suffix deciphers to two bytes of text, fewer than the five that the
        // suffix admin takes off.
        QTest::newRow("shorter than suffix") << QByteArray(shortText);
        // Empty input has no block to hold the suffix.
        QTest::newRow("empty text, suffix given") << QByteArray();
    }
    void malformedStoredTextIsRefused()
    {
        QFETCH(QByteArray, hex);
        char out[256];
        memset(out, '#', sizeof out);
        QVERIFY(!DecryptString(hex.constData(), out, "admin"));
        for (char c : out)
            QCOMPARE(c, '#');
    }

    void decipheredTextLargerThanAreaIsRefused()
    {
        char hex[256] = {};
        QVERIFY(EncryptString("0123456789", hex, ""));
        char out[8];
        memset(out, '#', sizeof out);
        // Ten bytes plus a terminating zero need 11, more than the 8-byte area, so both decoders
        // refuse.
        QVERIFY(!DecryptString(hex, out, "", sizeof out));
        QVERIFY(!DecryptText(hex, out, sizeof out));
        for (char c : out)
            QCOMPARE(c, '#');
    }

    void textPairRoundTrip()
    {
        char hex[256] = {}, back[256];
        QVERIFY(EncryptText("plain words", hex));
        char same[256] = {};
        QVERIFY(EncryptString("plain words", same, ""));
        QCOMPARE(QByteArray(hex), QByteArray(same));
        memset(back, '#', sizeof back);
        QVERIFY(DecryptText(hex, back));
        QCOMPARE(QByteArray(back), QByteArray("plain words"));
        // Four hex characters are two bytes, short of one block, so DecryptText refuses.
        QVERIFY(!DecryptText("abcd", back));
    }

    void hexDecodeRules()
    {
        unsigned char out[4] = {};
        size_t count = 99;
        // An empty string decodes to nothing and succeeds.
        QVERIFY(HexDecode("", out, &count, sizeof out));
        QVERIFY(HexDecode("00FFA5", out, &count, sizeof out));
        QCOMPARE(count, size_t(3));
        QCOMPARE(int(out[2]), 0xA5);
        // Five bytes do not fit the 4-byte area, and lower-case digits are refused, as in stored
        // texts.
        QVERIFY(!HexDecode("0011223344", out, &count, sizeof out));
        QVERIFY(!HexDecode("0a", out, &count, sizeof out));
    }
};

QTEST_GUILESS_MAIN(TestPasswordCipher)
#include "TestPasswordCipher.moc"
