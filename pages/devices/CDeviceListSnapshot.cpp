/*
 * Copies the fields the device file holds out of every device in the model into one packed buffer,
 * and rebuilds a device from each record later. Take walks the model, reads each device under its
 * field lock, then releases it. ForEach reads the records back in the same order and with the same
 * layout Take wrote, so the two must change together.
 */
#include "pages/devices/CDeviceListSnapshot.h"

#include "model/CDataCenter.h"

#include <cstdint>
#include <cstring>

namespace {
// One record: the four numbers, then each text as its length and its bytes (no terminator).
struct Numbers
{
    // Fixed-width fields, copied whole with memcpy, so that writer and reader agree on the layout.
    int32_t bIp;
    int32_t devFac;
    int32_t devType;
    int32_t port;
};

void AppendText(QByteArray *out, const char *field, size_t size)
{
    // strnlen stops at the field's end, so a field with no zero in it is read no further than its
    // size.
    const auto length = static_cast<uint16_t>(strnlen(field, size));
    out->append(reinterpret_cast<const char *>(&length), sizeof length);
    out->append(field, length);
}

// The field's bytes as they were up to its end or first zero, the rest zero.
const char *ReadText(const char *at, char *field, size_t size)
{
    uint16_t length = 0;
    // memcpy reads the length because a record's bytes carry no alignment.
    std::memcpy(&length, at, sizeof length);
    at += sizeof length;
    // Copies no more than the field holds, but the next record starts past the whole stored
    // length.
    std::memcpy(field, at, qMin(size_t(length), size));
    return at + length;
}
} // namespace

CDeviceListSnapshot CDeviceListSnapshot::Take()
{
    CDeviceListSnapshot snapshot;
    CDataCenter *center = CDataCenter::GetInstance();
    for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
        {
            // The lock is scoped to end before Release is called.
            const DEVICE_INFO::FieldLock fields(*d);
            const Numbers numbers{d->bIp, d->DevFac, d->DevType, d->Port};
            snapshot.m_packed.append(reinterpret_cast<const char *>(&numbers), sizeof numbers);
            AppendText(&snapshot.m_packed, d->MAC, sizeof d->MAC);
            AppendText(&snapshot.m_packed, d->DevName, sizeof d->DevName);
            AppendText(&snapshot.m_packed, d->Adress, sizeof d->Adress);
            AppendText(&snapshot.m_packed, d->UserName, sizeof d->UserName);
            AppendText(&snapshot.m_packed, d->PassWord, sizeof d->PassWord);
        }
        d->Release();
        ++snapshot.m_count;
    }
    return snapshot;
}

void CDeviceListSnapshot::ForEach(const std::function<void(const DEVICE_INFO &)> &each) const
{
    const char *at = m_packed.constData();
    for (int i = 0; i < m_count; ++i) {
        DEVICE_INFO d;
        // Cleared first, so the fields the record does not hold, and each text's unused bytes, are
        // zero.
        d.Clear();
        Numbers numbers{};
        std::memcpy(&numbers, at, sizeof numbers);
        at += sizeof numbers;
        d.bIp = numbers.bIp;
        d.DevFac = numbers.devFac;
        d.DevType = numbers.devType;
        d.Port = numbers.port;
        at = ReadText(at, d.MAC, sizeof d.MAC);
        at = ReadText(at, d.DevName, sizeof d.DevName);
        at = ReadText(at, d.Adress, sizeof d.Adress);
        at = ReadText(at, d.UserName, sizeof d.UserName);
        at = ReadText(at, d.PassWord, sizeof d.PassWord);
        // The device is a local; the callback gets it only for the length of the call.
        each(d);
    }
}
