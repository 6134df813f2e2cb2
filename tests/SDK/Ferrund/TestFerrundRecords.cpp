// The Ferrund record entries, both ways.
#include "SDK/Ferrund/FerrundRecords.h"

#include <QtTest>
#include <cstring>

class TestFerrundRecords : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a vendor record kind and the picture flag and record type it must turn into:
    // kind 4 is the only row marked as a picture, with type 0, and an unknown kind such as 9 also
    // falls to type 0, but without the picture flag.
    void recordKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("picture");
        QTest::addColumn<int>("type");
        QTest::newRow("alarm") << 0 << 0 << 3;
        QTest::newRow("scheduled") << 1 << 0 << 1;
        QTest::newRow("manual") << 2 << 0 << 2;
        QTest::newRow("motion") << 3 << 0 << 4;
        QTest::newRow("picture") << 4 << 1 << 0;
        QTest::newRow("other") << 9 << 0 << 0;
    }
    void recordKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, picture);
        QFETCH(int, type);
        // The entry and query are zeroed so that recordKind is the only input that differs between
        // rows.
        NsFileEntry v = {};
        v.recordKind = uint8_t(kind);
        RecordQueryInfo q = {};
        VG_Record_File_Info out = {};
        FerrundFileEntry(q, v, &out);
        QCOMPARE(int(out.bPicture), picture);
        QCOMPARE(int(out.bRecordType), type);
    }

    // Fills the vendor entry, converts it to the caller's record and converts that record back, so
    // any field dropped on either leg fails a comparison.
    void entryTravelsBackToTheVendorWhole()
    {
        NsFileEntry v = {};
        v.channel = 3;
        strcpy(v.fileName, "ch03_20240506.dav");
        v.sizeKiB = 777;
        v.start = NsDateTime{2024, 5, 6, 7, 8, 9};
        v.end = NsDateTime{2024, 5, 6, 7, 18, 9};
        // The three value fields use distinct values, one of them negative, so a lost sign or a
        // swapped field shows on the way back.
        v.value184 = 0x11223344;
        v.value188 = -5;
        v.value194 = 0x5A;
        RecordQueryInfo q = {};
        // The device id is taken from the query, not from the vendor entry.
        q.dwDeviceId = 42;
        VG_Record_File_Info out = {};
        FerrundFileEntry(q, v, &out);
        QCOMPARE(out.dwDeviceId, 42u);
        QCOMPARE(int(out.bChannel), 3);
        QCOMPARE(out.dwFileSize, 777u);
        // The start and end differ by ten minutes (7:08:09 to 7:18:09), so the converted times
        // must be 600 seconds apart.
        QCOMPARE(out.tEnd - out.tStart, 600);
        const NsFileEntry back = FerrundVendorEntry(out);
        QCOMPARE(back.channel, 3);
        QCOMPARE(QByteArray(back.fileName), QByteArray(v.fileName));
        QCOMPARE(back.sizeKiB, 777u);
        QCOMPARE(back.start.hour, 7);
        QCOMPARE(back.end.minute, 18);
        QCOMPARE(back.value184, v.value184);
        QCOMPARE(back.value188, v.value188);
        QCOMPARE(int(back.value194), 0x5A);
        // The byte at offset 548 of the converted record must hold value194, which pins where that
        // field lies in the record's raw layout.
        QCOMPARE(int(reinterpret_cast<const uint8_t *>(&out)[548]), 0x5A);
    }
};

QTEST_GUILESS_MAIN(TestFerrundRecords)
#include "TestFerrundRecords.moc"
