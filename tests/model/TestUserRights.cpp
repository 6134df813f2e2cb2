/*
 * Checks the UserRights helpers and the rights CDataCenter hands out at login. channelRight takes
 * its rows from channelRight_data; the other slots build their inputs inline. loginRights writes
 * userinfo.xml through the UserDataDir fixture before asking CDataCenter, so it covers the stored
 * file, the menu-mask cipher and the channel map together.
 */
#include <QtTest>

#include "UserStoreFixture.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "model/XMLUserInfo.h"

using Map = QMap<QString, QString>;

class TestUserRights : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a channel map, a key such as "12:0", a kind used as a bit index into that
    // key's numeric value, and the expected answer. "3" is binary 11, so kinds 0 and 1 are
    // granted; "2" is binary 10, so kind 1 is granted and kind 0 is not.
    void channelRight_data()
    {
        QTest::addColumn<Map>("map");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("granted");
        QTest::newRow("administrator everywhere") << Map{{"qirnu", "qirnu"}} << "9:3" << 4 << true;
        // The entry whose key and value are both "qirnu" grants every key and kind, and it
        // overrides a "0" stored for the same key.
        QTest::newRow("administrator with others") << Map{{"qirnu", "qirnu"}, {"9:3", "0"}} << "9:3" << 0 << true;
        QTest::newRow("administrator key, other value") << Map{{"qirnu", "x"}} << "9:3" << 0 << false;
        QTest::newRow("another word is no mark") << Map{{"admin", "admin"}} << "9:3" << 0 << false;
        QTest::newRow("preview bit") << Map{{"12:0", "3"}} << "12:0" << 0 << true;
        QTest::newRow("playback bit") << Map{{"12:0", "2"}} << "12:0" << 1 << true;
        QTest::newRow("bit missing") << Map{{"12:0", "2"}} << "12:0" << 0 << false;
        // "31" would grant kinds 0 to 4, but only for "12:0"; "12:1" finds no entry.
        QTest::newRow("key missing") << Map{{"12:0", "31"}} << "12:1" << 0 << false;
        // Only "qirnu" is special when a key equals its value; here the value is no number and
        // grants nothing.
        QTest::newRow("nothing map") << Map{{"add", "add"}} << "add" << 0 << false;
    }
    void channelRight()
    {
        QFETCH(Map, map);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(bool, granted);
        QCOMPARE(UserRights::HasChannelRight(map, key, kind), granted);
    }

    void mergeAndIntersect()
    {
        Map target{{"5:2", "1"}, {"5:3", "1"}};
        // Merge ORs the values key by key and adds keys that only the source holds: "1" | "2"
        // gives "3", "5:3" stays and "6:0" is added.
        UserRights::MergeChannelRights(target, {{"5:2", "2"}, {"6:0", "2"}});
        QCOMPARE(target, (Map{{"5:2", "3"}, {"5:3", "1"}, {"6:0", "2"}}));

        Map user{{"12:0", "3"}, {"12:1", "1"}};
        // Each of the user's values is ANDed with the role's value. Keys the role lacks become
        // "0", and keys only the role holds are not added: 3 & 1 gives "1", "12:1" becomes "0",
        // and "13:0" is not added.
        UserRights::IntersectChannelRights({{"12:0", "1"}, {"13:0", "3"}}, user);
        QCOMPARE(user, (Map{{"12:0", "1"}, {"12:1", "0"}}));
    }

    void storedMenuMask()
    {
        QCOMPARE(UserRights::MenuMaskFromStored(UserRights::StoredMenuMask(65535, "admin"), "admin"), 65535);
        // The deciphered text is read from its leading decimal digits, so "12ab" gives 12 and "ab"
        // gives 0. Text that does not decipher gives 0 as well.
        QCOMPARE(UserRights::MenuMaskFromStored(UserRights::Encipher("12ab", "ann"), "ann"), 12);
        QCOMPARE(UserRights::MenuMaskFromStored(UserRights::Encipher("ab", "ann"), "ann"), 0);
        QCOMPARE(UserRights::MenuMaskFromStored("XYZ", "ann"), 0);
        QCOMPARE(UserRights::MenuMaskFromStored(QString(), "ann"), 0);
    }

    // Every stored secret is enciphered into 256 bytes and read back through 100.
    void secretLimits()
    {
        const QString admin = QStringLiteral("qirnu");
        QCOMPARE(UserRights::MaxReadableBytes(admin), 90);
        const QString longest(90, 'a');
        QVERIFY(UserRights::FitsReadable(longest, admin));
        QVERIFY(!UserRights::FitsReadable(longest + "a", admin));
        QString back;
        QVERIFY(UserRights::Decipher(UserRights::Encipher(longest, admin), admin, &back));
        QCOMPARE(back, longest);
        // Encipher still produces output for 91 bytes, but Decipher refuses it, so a secret past
        // the readable limit cannot be read back.
        QVERIFY(!UserRights::Decipher(UserRights::Encipher(longest + "a", admin), admin, &back));

        const QString suffix = QString::fromLatin1(UserRights::kAnswerSuffix);
        QVERIFY(UserRights::FitsStored(QString(111, 'x'), suffix));
        QVERIFY(!UserRights::FitsStored(QString(112, 'x'), suffix));
        // 56 copies of a two-byte character make 112 UTF-8 bytes, so the limit counts bytes, not
        // characters.
        QVERIFY(!UserRights::FitsStored(QString(56, QChar(0x00E9)), suffix)); // two bytes each
        // With a cap of 255, 111 bytes encipher into 240 characters, and 112 bytes give an empty
        // result.
        QCOMPARE(UserRights::Encipher(QString(111, 'x'), suffix, 255).size(), 240);
        QVERIFY(UserRights::Encipher(QString(112, 'x'), suffix, 255).isEmpty());
    }

    // The administrator's rights do not come from its record.
    void loginRights()
    {
        // Each mask is stored through StoredMenuMask under the user's own name. The "qirnu" record
        // also carries a channel entry that the login must ignore.
        UserDataDir data;
        QVERIFY(data.write("userinfo.xml",
                           "<UserInfo><MaxID value=\"2\"/><Users>"
                           "<User id=\"1\" name=\"qirnu\" right=\""
                               + UserRights::StoredMenuMask(65535, "qirnu").toLatin1()
                               + "\"><chnl id=\"1:0\" right=\"1\"/></User>"
                                 "<User id=\"2\" name=\"ann\" right=\""
                               + UserRights::StoredMenuMask(0x8100, "ann").toLatin1()
                               + "\"><chnl id=\"1:0\" right=\"3\"/><chnl id=\"2:5\" right=\"1\"/></User>"
                                 "</Users></UserInfo>"));
        int mask = 0;
        Map channels;
        CDataCenter::GetUserRights("qirnu", &mask, &channels);
        QCOMPARE(mask, 65535);
        // Only the "qirnu" mark comes back, not the record's "1:0" entry, and it grants any
        // channel and kind, here "77:3" with Focus.
        QCOMPARE(channels, (Map{{"qirnu", "qirnu"}}));
        QVERIFY(UserRights::HasChannelRight(channels, "77:3", UserRights::Focus));

        channels.clear();
        CDataCenter::GetUserRights("ann", &mask, &channels);
        QCOMPARE(mask, 0x8100);
        QCOMPARE(channels, (Map{{"1:0", "3"}, {"2:5", "1"}}));

        channels.clear();
        CDataCenter::GetUserRights("nobody", &mask, &channels);
        // mask still held 0x8100 from the previous call, so GetUserRights writes 0 for an unknown
        // name rather than leaving the old value.
        QCOMPARE(mask, 0);
        QVERIFY(channels.isEmpty());
    }
};

QTEST_MAIN(TestUserRights)
#include "TestUserRights.moc"
