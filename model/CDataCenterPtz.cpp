// The PTZ preset, tour and run-state tables of the data center.
#include "model/CDataCenter.h"

#include <algorithm>

namespace {

using PointList = std::vector<PtzPresetPoint>;
using TourPoints = std::vector<PtzTourPoint>;

// Assigning through the base reference copies every preset field into the tour point. A positive
// dwellSeconds wins; zero or a negative value falls back to the preset's own dwellTime. So
// (dwellTime 5, 0) gives 5 and (dwellTime 5, 8) gives 8.
PtzTourPoint TourPointOf(const PtzPresetPoint &point, int dwellSeconds)
{
    PtzTourPoint cached;
    static_cast<PtzPresetPoint &>(cached) = point;
    cached.dwellSeconds = dwellSeconds > 0 ? dwellSeconds : point.dwellTime;
    return cached;
}

// The value kept under a key; null when absent. The caller holds the lock.
template <typename Map>
typename Map::mapped_type *Find(Map &map, const typename Map::key_type &key)
{
    auto it = map.find(key);
    // The pointer stays valid while the caller keeps the lock and nothing erases this key.
    // Inserting other keys into the std::map does not move it.
    return it == map.end() ? nullptr : &it->second;
}

// Only the preset number is compared. Tour points are passed here through their preset base, so
// they match a preset by number alone.
bool SamePreset(const PtzPresetPoint &a, int presetNo)
{
    return a.presetNo == presetNo;
}

// Stores a preset: overwrites the one with the same number or appends it.
void PutPreset(PointList &list, const PtzPresetPoint &point)
{
    // This linear scan is what keeps preset numbers unique within one key's list.
    for (PtzPresetPoint &cached : list) {
        if (SamePreset(cached, point.presetNo)) {
            cached = point;
            return;
        }
    }
    list.push_back(point);
}

} // namespace

void CDataCenter::SetPtzPresetList(const std::string &key, const PtzPresetList &list)
{
    // A device may report more than the block holds.
    const uint32_t count = std::min<uint32_t>(list.count, PTZ_MAX_PRESETS);
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    // operator[] creates an empty list for an unknown key, so HasPtzPresets turns true even after
    // a report of zero presets.
    PointList &cached = m_ptzPresets[key];
    // A report of zero clears the list. Any other report is merged: reported presets overwrite or
    // append, and presets missing from the report stay.
    if (count == 0) {
        cached.clear();
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        PutPreset(cached, list.points[i]);
}

void CDataCenter::SetPtzPreset(const std::string &key, const PtzPresetPoint *point)
{
    if (!point)
        return;
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    // A missing key gets a new list holding just this preset.
    PutPreset(m_ptzPresets[key], *point);
}

void CDataCenter::DeletePtzPreset(const std::string &key, const PtzPresetPoint *point)
{
    if (!point)
        return;
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    PointList *list = Find(m_ptzPresets, key);
    if (!list)
        return;
    // Only the first match is erased. PutPreset keeps numbers unique, so no second match exists.
    auto found = std::find_if(list->begin(), list->end(),
                              [point](const PtzPresetPoint &p) { return SamePreset(p, point->presetNo); });
    if (found != list->end())
        list->erase(found);
}

bool CDataCenter::FindPtzPreset(const std::string &key, int presetNo, PtzPresetPoint *out)
{
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    const PointList *list = Find(m_ptzPresets, key);
    if (!list)
        return false;
    for (const PtzPresetPoint &p : *list) {
        if (SamePreset(p, presetNo)) {
            // A null out turns the call into an existence test.
            if (out)
                *out = p;
            return true;
        }
    }
    return false;
}

bool CDataCenter::GetPtzPresetList(const std::string &key, PtzPresetList *out)
{
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    auto it = m_ptzPresets.find(key);
    // A null out returns false even when the key exists.
    if (it == m_ptzPresets.end() || !out)
        return false;
    // Repeated merges can leave more presets than the block holds, so the copy stops at
    // PTZ_MAX_PRESETS and keeps the stored order.
    const size_t count = std::min<size_t>(it->second.size(), PTZ_MAX_PRESETS);
    out->count = static_cast<uint32_t>(count);
    std::copy(it->second.begin(), it->second.begin() + count, out->points);
    return true;
}

bool CDataCenter::HasPtzPresets(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    // The key counts as present even when its list is empty.
    return m_ptzPresets.count(key) != 0;
}

void CDataCenter::SetPtzPresetMotion(const std::string &key, const PtzPresetPoint *point)
{
    if (!point)
        return;
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    PointList *list = Find(m_ptzPresets, key);
    if (!list)
        return;
    // Only speed and dwellTime change. A preset number that is not stored is ignored, not added.
    for (PtzPresetPoint &p : *list) {
        if (SamePreset(p, point->presetNo)) {
            p.speed = point->speed;
            p.dwellTime = point->dwellTime;
        }
    }
}

void CDataCenter::SetPtzTourList(const std::string &key, const PtzTourList *list)
{
    if (!list)
        return;
    const uint32_t tours = std::min<uint32_t>(list->count, PTZ_MAX_TOURS);
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    std::map<int, TourPoints> &cached = m_ptzTours[key];
    // The key's tours are replaced as a whole, and the key is created if it is new.
    cached.clear();
    for (uint32_t t = 0; t < tours; ++t) {
        const PtzTourEntry &entry = list->tours[t];
        const int points = std::min<int>(entry.pointCount, PTZ_MAX_TOUR_POINTS);
        // Tours reported with no points are not stored, so lookups of them find nothing.
        if (points == 0)
            continue;
        // Two entries with the same tourNo in one report append into a single tour.
        TourPoints &tour = cached[entry.tourNo];
        for (int p = 0; p < points; ++p)
            tour.push_back(TourPointOf(entry.points[p], 0));
    }
}

void CDataCenter::AddPtzTourPoint(const std::string &key, const PtzTourPointRecord *record)
{
    if (!record)
        return;
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    // The key and tour are created when missing. No check for duplicates is made, so one preset
    // can appear in a tour more than once.
    m_ptzTours[key][record->tourNo].push_back(TourPointOf(record->point, record->dwellSeconds));
}

void CDataCenter::RemoveTourPoint(const std::string &key, const PtzTourPointRecord *record)
{
    if (!record)
        return;
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    auto *tours = Find(m_ptzTours, key);
    TourPoints *points = tours ? Find(*tours, int(record->tourNo)) : nullptr;
    if (!points)
        return;
    // Only the first point with that preset number goes; later repeats of it stay in the tour.
    auto found = std::find_if(points->begin(), points->end(),
                              [record](const PtzTourPoint &p) { return SamePreset(p, record->point.presetNo); });
    if (found != points->end())
        points->erase(found);
}

void CDataCenter::DeletePtzTour(const std::string &key, int tourNo)
{
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    if (auto *tours = Find(m_ptzTours, key))
        tours->erase(tourNo);
}

void CDataCenter::RemovePresetFromTours(const std::string &key, const PtzPresetPoint *point)
{
    if (!point)
        return;
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    auto *tours = Find(m_ptzTours, key);
    if (!tours)
        return;
    for (auto &tour : *tours) {
        TourPoints &points = tour.second;
        // Every occurrence in every tour is removed. Tours left empty stay in the map.
        points.erase(std::remove_if(points.begin(), points.end(),
                                    [point](const PtzTourPoint &p) { return SamePreset(p, point->presetNo); }),
                     points.end());
    }
}

void CDataCenter::ClearPtzTours(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    // The key itself goes, so HasPtzTours becomes false.
    m_ptzTours.erase(key);
}

int CDataCenter::GetPtzTourPoints(const std::string &key, int tourNo, QList<PtzTourPoint> *out)
{
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    auto *tours = Find(m_ptzTours, key);
    const TourPoints *points = tours ? Find(*tours, tourNo) : nullptr;
    // On a miss, out is left as the caller passed it.
    if (!points || !out)
        return 0;
    out->clear();
    for (const PtzTourPoint &p : *points)
        out->append(p);
    return out->size();
}

int CDataCenter::GetPtzTourPoints(const std::string &key, int tourNo, QList<PtzPresetPoint> *out)
{
    // The lock is taken only inside the other overload. The points are then sliced to their preset
    // part outside it.
    QList<PtzTourPoint> whole;
    if (!out || GetPtzTourPoints(key, tourNo, &whole) == 0)
        return 0;
    out->clear();
    for (const PtzTourPoint &p : whole)
        out->append(p);
    return out->size();
}

bool CDataCenter::HasPtzTours(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    return m_ptzTours.count(key) != 0;
}

void CDataCenter::GetPtzTourEntry(const std::string &key, int tourNo, PtzTourEntry *out)
{
    if (!out)
        return;
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    auto *tours = Find(m_ptzTours, key);
    const TourPoints *points = tours ? Find(*tours, tourNo) : nullptr;
    if (!points)
        return;
    for (const PtzTourPoint &p : *points) {
        // Points are appended after the caller's pointCount, so the caller sets it first (usually
        // to zero). Filling stops at PTZ_MAX_TOUR_POINTS.
        if (out->pointCount >= PTZ_MAX_TOUR_POINTS)
            break;
        out->points[out->pointCount++] = p;
    }
}

int CDataCenter::GetPtzState(const std::string &key, PtzState *out)
{
    std::lock_guard<std::mutex> lock(m_ptzStateMutex);
    auto it = m_ptzStates.find(key);
    // The result is -1 when no state is stored and 0 when one is; a null out just tests for it.
    if (it == m_ptzStates.end())
        return -1;
    if (out)
        *out = it->second;
    return 0;
}

int CDataCenter::SetPtzState(const std::string &key, PtzState state)
{
    std::lock_guard<std::mutex> lock(m_ptzStateMutex);
    // Overwrites any earlier state for the key and always returns 0.
    m_ptzStates[key] = state;
    return 0;
}

void CDataCenter::FreePtzPresets()
{
    std::lock_guard<std::mutex> lock(m_ptzPresetMutex);
    // Drops the presets of every key at once.
    m_ptzPresets.clear();
}

void CDataCenter::FreePtzTours()
{
    std::lock_guard<std::mutex> lock(m_ptzTourMutex);
    // Drops the tours of every key at once.
    m_ptzTours.clear();
}
