// The data center's PTZ preset, tour and run-state tables.
#include "model/CDataCenter.h"

#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// Channel key shared by most cases; the other keys ("7:1", "8:1") check that each key keeps its
// own tables.
const std::string kKey = "7:0";

// Builds a preset with number and speed narrowed to bytes; strncpy copies at most sizeof name - 1
// characters, so a long name is cut short.
PtzPresetPoint Preset(int number, const char *name = "", int speed = 0)
{
    PtzPresetPoint p;
    p.presetNo = uint8_t(number);
    p.speed = uint8_t(speed);
    std::strncpy(p.name, name, sizeof p.name - 1);
    return p;
}

PtzTourPointRecord TourPoint(int tour, int preset)
{
    PtzTourPointRecord r;
    r.tourNo = int16_t(tour);
    r.point.presetNo = uint8_t(preset);
    return r;
}

// Returns preset numbers in stored order, or an empty list when GetPtzPresetList fails or holds no
// points.
QList<int> Presets(CDataCenter &dc, const std::string &key = kKey)
{
    auto list = std::make_unique<PtzPresetList>();
    QList<int> out;
    if (dc.GetPtzPresetList(key, list.get()))
        for (uint32_t i = 0; i < list->count; ++i)
            out << list->points[i].presetNo;
    return out;
}

// The count GetPtzTourPoints returns is ignored; an unknown tour yields an empty list.
QList<int> Tour(CDataCenter &dc, int tour)
{
    QList<PtzPresetPoint> points;
    dc.GetPtzTourPoints(kKey, tour, &points);
    QList<int> out;
    for (const PtzPresetPoint &p : points)
        out << p.presetNo;
    return out;
}

} // namespace

class TestPtzCache : public QObject
{
    Q_OBJECT

private slots:
    // Presets are kept in the order first set, not sorted by number: 5, 2, 9.
    void presetsKeepOnePointPerNumberInOrder()
    {
        CDataCenter dc;
        QVERIFY(!dc.HasPtzPresets(kKey));
        for (int n : {5, 2, 9}) {
            const PtzPresetPoint p = Preset(n, "first");
            dc.SetPtzPreset(kKey, &p);
        }
        // Setting number 5 again replaces its name and speed in place, so no second point 5
        // appears and the order is unchanged.
        const PtzPresetPoint again = Preset(5, "second", 6);
        dc.SetPtzPreset(kKey, &again);
        QCOMPARE(Presets(dc), (QList<int>{5, 2, 9}));
        PtzPresetPoint found;
        QVERIFY(dc.FindPtzPreset(kKey, 5, &found));
        QCOMPARE(QByteArray(found.name), QByteArray("second"));
        QCOMPARE(int(found.speed), 6);
        QVERIFY(!dc.FindPtzPreset(kKey, 4, &found));
    }

    // A device list merges with what is cached, but an empty list clears the presets while the key
    // still counts as having presets.
    void deviceListsMergeAndEmpty()
    {
        CDataCenter dc;
        const PtzPresetPoint cached = Preset(1);
        dc.SetPtzPreset(kKey, &cached);
        auto list = std::make_unique<PtzPresetList>();
        list->count = 2;
        list->points[0] = Preset(3);
        list->points[1] = Preset(4);
        dc.SetPtzPresetList(kKey, *list);
        QCOMPARE(Presets(dc), (QList<int>{1, 3, 4})); // the omitted preset 1 stays
        list->count = 0;
        dc.SetPtzPresetList(kKey, *list);
        QCOMPARE(Presets(dc), QList<int>());
        QVERIFY(dc.HasPtzPresets(kKey));
    }

    // Counts from a device beyond the blocks' tables are bounded, never read past them.
    void countsFromDevicesAreClamped()
    {
        CDataCenter dc;
        auto presets = std::make_unique<PtzPresetList>();
        // Numbers run i % 255 + 1, so the last slot (i = 255) repeats number 1; merging by number
        // leaves 255 distinct presets.
        for (int i = 0; i < PTZ_MAX_PRESETS; ++i)
            presets->points[i] = Preset(i % 255 + 1);
        // The count far exceeds the table, so only PTZ_MAX_PRESETS entries may be read.
        presets->count = 100000;
        dc.SetPtzPresetList(kKey, *presets);
        QCOMPARE(Presets(dc).size(), 255); // 256 entries, numbers 1..255, one per number

        auto tours = std::make_unique<PtzTourList>();
        // Both the tour count and each pointCount of 255 exceed their tables; every tour 1 to 32
        // must come back with exactly PTZ_MAX_TOUR_POINTS points, and tour 33 must stay empty.
        tours->count = 0xFFFFFFFFu;
        for (int t = 0; t < PTZ_MAX_TOURS; ++t) {
            tours->tours[t].tourNo = uint8_t(t + 1);
            tours->tours[t].pointCount = 255;
            for (int p = 0; p < PTZ_MAX_TOUR_POINTS; ++p)
                tours->tours[t].points[p].presetNo = uint8_t(p + 1);
        }
        dc.SetPtzTourList(kKey, tours.get());
        QCOMPARE(Tour(dc, 1).size(), int(PTZ_MAX_TOUR_POINTS));
        QCOMPARE(Tour(dc, 32).size(), int(PTZ_MAX_TOUR_POINTS));
        QCOMPARE(Tour(dc, 33).size(), 0);

        // pointCount is set to 60 before the call, and GetPtzTourEntry must still cap it at
        // PTZ_MAX_TOUR_POINTS.
        PtzTourEntry entry = PtzTourEntry();
        entry.pointCount = 60; // the caller's count is bounded too
        dc.GetPtzTourEntry(kKey, 1, &entry);
        QCOMPARE(int(entry.pointCount), int(PTZ_MAX_TOUR_POINTS));
    }

    void deletingAPresetLeavesEveryTour()
    {
        CDataCenter dc;
        for (int n : {3, 4}) {
            const PtzPresetPoint p = Preset(n);
            dc.SetPtzPreset(kKey, &p);
        }
        // Tour 1 gets presets 3, 4, 3 and tour 2 gets preset 3, so deleting 3 must remove both
        // copies from tour 1 and empty tour 2.
        for (const auto &tp : {TourPoint(1, 3), TourPoint(1, 4), TourPoint(1, 3), TourPoint(2, 3)}) {
            dc.AddPtzTourPoint(kKey, &tp);
        }
        const PtzPresetPoint gone = Preset(3);
        dc.DeletePtzPreset(kKey, &gone);
        // DeletePtzPreset alone is not what clears the tours; RemovePresetFromTours strips the
        // number from each tour.
        dc.RemovePresetFromTours(kKey, &gone);
        QCOMPARE(Presets(dc), QList<int>{4});
        QCOMPARE(Tour(dc, 1), QList<int>{4});
        QCOMPARE(Tour(dc, 2), QList<int>());
    }

    void tourPointsByNumber()
    {
        CDataCenter dc;
        QVERIFY(!dc.HasPtzTours(kKey));
        for (const auto &tp : {TourPoint(2, 5), TourPoint(2, 6), TourPoint(2, 5)})
            dc.AddPtzTourPoint(kKey, &tp);
        QCOMPARE(Tour(dc, 2), (QList<int>{5, 6, 5}));
        const PtzTourPointRecord first = TourPoint(2, 5);
        // Unlike RemovePresetFromTours, this removes only the first point with that preset number:
        // {5, 6, 5} becomes {6, 5}.
        dc.RemoveTourPoint(kKey, &first);
        QCOMPARE(Tour(dc, 2), (QList<int>{6, 5})); // only the first point of that number
        // Deleting a tour empties it, yet HasPtzTours stays true for the key, as it does after an
        // empty tour list for "8:1".
        dc.DeletePtzTour(kKey, 2);
        QCOMPARE(Tour(dc, 2), QList<int>());
        QVERIFY(dc.HasPtzTours(kKey));

        auto empty = std::make_unique<PtzTourList>();
        dc.SetPtzTourList("8:1", empty.get());
        QVERIFY(dc.HasPtzTours("8:1"));
    }

    // What a reader holds is its own copy: a later delete or rewrite cannot free it.
    void readersHoldCopies()
    {
        CDataCenter dc;
        for (const auto &tp : {TourPoint(1, 3), TourPoint(1, 4)})
            dc.AddPtzTourPoint(kKey, &tp);
        const PtzPresetPoint p = Preset(3, "Gate");
        dc.SetPtzPreset(kKey, &p);
        QList<PtzPresetPoint> held;
        // held and found are filled before the tours and presets are cleared and freed, so their
        // values must survive those calls.
        QCOMPARE(dc.GetPtzTourPoints(kKey, 1, &held), 2);
        PtzPresetPoint found;
        QVERIFY(dc.FindPtzPreset(kKey, 3, &found));
        dc.ClearPtzTours(kKey);
        dc.DeletePtzPreset(kKey, &p);
        dc.FreePtzPresets();
        QCOMPARE(int(held.at(1).presetNo), 4);
        QCOMPARE(QByteArray(found.name), QByteArray("Gate"));
        QVERIFY(!dc.HasPtzTours(kKey));
    }

    void runStateStoredPerChannel()
    {
        CDataCenter dc;
        PtzState state;
        state.mode = 99;
        // An unknown key returns -1 and leaves the caller's state as it was (mode stays 99).
        QCOMPARE(dc.GetPtzState(kKey, &state), -1);
        QCOMPARE(state.mode, 99); // untouched
        PtzState scan;
        scan.mode = PtzState::MODE_SCAN;
        scan.deviceId = 7;
        QCOMPARE(dc.SetPtzState(kKey, scan), 0);
        QCOMPARE(dc.GetPtzState(kKey, &state), 0);
        QCOMPARE(state.mode, int(PtzState::MODE_SCAN));
        // auxOn was never set on scan, so it must read back as 0.
        QCOMPARE(state.auxOn, uchar(0));
        QCOMPARE(dc.GetPtzState("7:1", &state), -1);
    }

    void motionChangesSpeedAndDwellOnly()
    {
        CDataCenter dc;
        const PtzPresetPoint p = Preset(2, "Road", 3);
        dc.SetPtzPreset(kKey, &p);
        PtzPresetPoint motion = Preset(2, "other", 7);
        motion.dwellTime = 30;
        // Only speed and dwell time are taken from motion; the name "other" is ignored and "Road"
        // remains.
        dc.SetPtzPresetMotion(kKey, &motion);
        PtzPresetPoint found;
        QVERIFY(dc.FindPtzPreset(kKey, 2, &found));
        QCOMPARE(int(found.speed), 7);
        QCOMPARE(int(found.dwellTime), 30);
        QCOMPARE(QByteArray(found.name), QByteArray("Road"));
    }
};

// Unlike the first file's appless main, this macro creates a QCoreApplication before running the
// cases.
QTEST_GUILESS_MAIN(TestPtzCache)
#include "TestPtzCache.moc"
