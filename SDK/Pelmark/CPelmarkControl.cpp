/*
 * Maps the program's PTZ, configuration, alarm-output, clock and upgrade requests for one vendor
 * login onto GT_ vendor calls. PTZ requests either go to the preset and tour list functions or are
 * translated by VendorCommand into one GT_PtzControl call carrying speed, number and stop flag.
 * Configuration blocks travel as key=value text lines: reads parse the vendor text into ordered
 * pairs and fill the program's structs, and writes build the same lines back from those structs.
 * The digital-channel table is a run of fixed-size entries after a 4-byte prefix, reached through
 * DigitalEntry.
 */
#include "SDK/Pelmark/CPelmarkControl.h"

#include "platform/os/OsText.h"
#include "platform/vendor/gtnetsdk/GtPtzConfig.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace {

using Lines = QList<QPair<QByteArray, QByteArray>>;

// The vendor command of each program command that maps onto one; 0 for the others.
int VendorCommand(int command)
{
    switch (command) {
    case PTZ_UP: return GT_PTZ_UP;
    case PTZ_DOWN: return GT_PTZ_DOWN;
    case PTZ_LEFT: return GT_PTZ_LEFT;
    case PTZ_RIGHT: return GT_PTZ_RIGHT;
    case PTZ_UP_LEFT: return GT_PTZ_UP_LEFT;
    case PTZ_UP_RIGHT: return GT_PTZ_UP_RIGHT;
    case PTZ_DOWN_LEFT: return GT_PTZ_DOWN_LEFT;
    case PTZ_DOWN_RIGHT: return GT_PTZ_DOWN_RIGHT;
    case PTZ_ZOOM_IN: return GT_PTZ_ZOOM_IN;
    case PTZ_ZOOM_OUT: return GT_PTZ_ZOOM_OUT;
    case PTZ_FOCUS_NEAR: return GT_PTZ_FOCUS_NEAR;
    case PTZ_FOCUS_FAR: return GT_PTZ_FOCUS_FAR;
    case PTZ_IRIS_OPEN: return GT_PTZ_IRIS_OPEN;
    case PTZ_IRIS_CLOSE: return GT_PTZ_IRIS_CLOSE;
    case PTZ_GOTO_PRESET: return GT_PTZ_GOTO_PRESET;
    case PTZ_RUN_TOUR: return GT_PTZ_TOUR;
    // Codes 40 to 49 come in pairs mapping to one vendor function; the second code of each pair is
    // the stop code in IsStopCommand.
    case 40:
    case 41: return GT_PTZ_AUTO_PAN;
    case 42: return GT_PTZ_SCAN_LEFT;
    case 43: return GT_PTZ_SCAN_RIGHT;
    case 44:
    case 45: return GT_PTZ_SCAN;
    case 46:
    case 47: return GT_PTZ_PATTERN_RECORD;
    case 48:
    case 49: return GT_PTZ_PATTERN;
    case PTZ_AUX_ON:
    case PTZ_AUX_OFF: return GT_PTZ_AUX;
    case PTZ_CENTER_1: return GT_PTZ_CENTRE;
    case PTZ_CENTER_2: return GT_PTZ_AUTO_FOCUS;
    default: return 0;
    }
}

// The stop commands of the functions that have a start and a stop code.
bool IsStopCommand(int command)
{
    // For example, 44 and 45 both give GT_PTZ_SCAN, and only 45 stops it.
    return command == 41 || command == 45 || command == 47 || command == 49 || command == PTZ_AUX_OFF;
}

// Keeps lines whose '=' has at least one character before it; the value is everything after the
// first '=', and the order and duplicate keys are kept.
Lines ParseLines(const char *text)
{
    Lines lines;
    for (const QByteArray &line : QByteArray(text).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            lines.append({line.left(eq), line.mid(eq + 1)});
    }
    return lines;
}

QByteArray Value(const Lines &lines, const char *key)
{
    // The first matching key wins; a missing key gives an empty array, which toInt and toUInt read
    // as 0.
    for (const auto &line : lines)
        if (line.first == key)
            return line.second;
    return QByteArray();
}

bool ReadBlock(int vendorLogin, const char *block, int channel, Lines *out)
{
    // The buffer starts zeroed and is parsed as text up to its first NUL.
    std::vector<char> text(GT_CONFIG_TEXT_MAX);
    if (GT_ConfigGet(vendorLogin, block, channel, text.data(), int(text.size())) < 0)
        return false;
    *out = ParseLines(text.data());
    return true;
}

QByteArray Field(const char *area, size_t size)
{
    // Reads a fixed-size char area up to its first NUL or its full size, so an unterminated field
    // is not overrun.
    return QByteArray(area, int(strnlen(area, size)));
}

char *DigitalEntry(void *table, int channel)
{
    // Entry n starts 4 bytes into the table: channel 2 sits at 4 + 2 * DIGITAL_CHANNEL_ENTRY_SIZE.
    return static_cast<char *>(table) + 4 + size_t(channel) * DIGITAL_CHANNEL_ENTRY_SIZE;
}

int32_t &DigitalInt(char *entry, int offset)
{
    return *reinterpret_cast<int32_t *>(entry + offset);
}

void FillDigitalEntry(char *entry, const QList<QByteArray> &f)
{
    // Field 0 (the channel) is used by the caller; field 1 sets both the enabled and connect ints,
    // and a missing field gives 0 or an empty string.
    DigitalInt(entry, DIGI_ENABLED) = f.value(1).toInt();
    DigitalInt(entry, DIGI_CONNECT) = f.value(1).toInt();
    DigitalInt(entry, DIGI_PORT) = f.value(2).toInt();
    DigitalInt(entry, DIGI_CHANNEL) = f.value(3).toInt();
    CopyBounded(entry + DIGI_USER, DIGI_USER_LEN, f.value(4).constData());
    CopyBounded(entry + DIGI_PASSWORD, DIGI_USER_LEN, f.value(5).constData());
    // The address may itself contain '|', so every field from 6 on is joined back:
    // "3|1|80|2|u|p|a|b" gives the address "a|b".
    const QList<QByteArray> address = f.mid(6);
    CopyBounded(entry + DIGI_ADDRESS, DIGI_ADDRESS_LEN, QByteArrayList(address).join('|').constData());
}

QByteArray DigitalLine(int channel, const char *entry)
{
    // The reverse of FillDigitalEntry; the connect int is not written out.
    return QByteArray("digital=") + QByteArray::number(channel) + '|'
        + QByteArray::number(DigitalInt(const_cast<char *>(entry), DIGI_ENABLED)) + '|'
        + QByteArray::number(DigitalInt(const_cast<char *>(entry), DIGI_PORT)) + '|'
        + QByteArray::number(DigitalInt(const_cast<char *>(entry), DIGI_CHANNEL)) + '|'
        + Field(entry + DIGI_USER, DIGI_USER_LEN) + '|' + Field(entry + DIGI_PASSWORD, DIGI_USER_LEN) + '|'
        + Field(entry + DIGI_ADDRESS, DIGI_ADDRESS_LEN) + '\n';
}

} // namespace

bool CPelmarkControl::ReadPresets(int vendorLogin, int channel, PtzPresetList *out)
{
    std::vector<GtPreset> presets(PTZ_MAX_PRESETS);
    const int count = GT_PresetList(vendorLogin, channel, presets.data(), int(presets.size()));
    if (count < 0 || !out)
        return false;
    out->count = 0;
    // Filling stops when the list is full.
    for (int i = 0; i < count && out->count < PTZ_MAX_PRESETS; ++i) {
        // The block numbers presets in one byte.
        if (presets[i].number < 1 || presets[i].number > 255)
            continue;
        PtzPresetPoint &p = out->points[out->count++];
        // Each point is reset so fields not set here are default.
        p = PtzPresetPoint();
        p.channel = uint8_t(channel);
        p.presetNo = uint8_t(presets[i].number);
        CopyBounded(p.name, sizeof p.name, presets[i].name, sizeof presets[i].name);
    }
    return true;
}

bool CPelmarkControl::ReadTours(int vendorLogin, int channel, PtzTourList *out)
{
    std::vector<GtTourPoint> points(PTZ_MAX_TOURS * PTZ_MAX_TOUR_POINTS * 2);
    const int count = GT_TourList(vendorLogin, channel, points.data(), int(points.size()));
    if (count < 0 || !out)
        return false;
    out->count = 0;
    // Maps a vendor tour number to its slot, grouping points by tour in first-seen order: tours 5,
    // 2, 5 give slot 0 (tour 5, two points) and slot 1 (tour 2).
    std::map<int, int> slotOfTour;
    for (int i = 0; i < count; ++i) {
        const GtTourPoint &g = points[i];
        if (g.tour < 1 || g.tour > 255)
            continue;
        auto slot = slotOfTour.find(g.tour);
        if (slot == slotOfTour.end()) {
            // A tour beyond PTZ_MAX_TOURS is dropped with all its points; points beyond
            // PTZ_MAX_TOUR_POINTS are dropped from their tour.
            if (out->count >= PTZ_MAX_TOURS)
                continue;
            slot = slotOfTour.emplace(g.tour, int(out->count++)).first;
            PtzTourEntry &entry = out->tours[slot->second];
            entry = PtzTourEntry();
            entry.tourNo = uint8_t(g.tour);
        }
        PtzTourEntry &entry = out->tours[slot->second];
        if (entry.pointCount >= PTZ_MAX_TOUR_POINTS)
            continue;
        PtzPresetPoint &p = entry.points[entry.pointCount++];
        p = PtzPresetPoint();
        // Clamped to fit a byte, e.g. a dwell of 300 becomes 255.
        p.position = uint8_t(std::clamp(g.position, 0, 255));
        p.presetNo = uint8_t(std::clamp(g.preset, 0, 255));
        p.dwellTime = uint8_t(std::clamp(g.dwell, 0, 255));
        p.speed = uint8_t(std::clamp(g.speed, 0, 255));
    }
    return true;
}

bool CPelmarkControl::SendPtzCtrl(int vendorLogin, int channel, int command, const VG_PTZ_PARAM *param, void *extra)
{
    if (vendorLogin < 0)
        return false;
    // A null param acts as all zeros.
    const VG_PTZ_PARAM none = {};
    const VG_PTZ_PARAM &p = param ? *param : none;
    switch (command) {
    case PTZ_GET_PRESETS: return ReadPresets(vendorLogin, channel, static_cast<PtzPresetList *>(extra));
    case PTZ_SET_PRESET: {
        const PtzPresetPoint *point = static_cast<const PtzPresetPoint *>(extra);
        // The preset number comes from the passed point when given, else from nValue2.
        const int preset = point ? point->presetNo : p.nValue2;
        char name[PTZ_NAME_LEN] = {};
        if (point)
            CopyBounded(name, sizeof name, point->name, sizeof point->name);
        return GT_PresetSet(vendorLogin, channel, preset, name) != 0;
    }
    case PTZ_DEL_PRESET: return GT_PresetDelete(vendorLogin, channel, p.nValue2) != 0;
    case PTZ_GET_TOURS: return ReadTours(vendorLogin, channel, static_cast<PtzTourList *>(extra));
    case PTZ_ADD_TOUR_POINT: {
        const GtTourPoint point{p.nValue1, p.nPointIndex, p.nValue2, p.nDwell, p.nSpeed};
        return GT_TourAddPoint(vendorLogin, channel, &point) != 0;
    }
    case PTZ_DEL_TOUR_POINT: return GT_TourRemovePoint(vendorLogin, channel, p.nValue1, p.nValue2) != 0;
    case PTZ_CLEAR_TOUR: return GT_TourClear(vendorLogin, channel, p.nValue1) != 0;
    default: break;
    }
    // Commands neither handled above nor in VendorCommand's map return false.
    const int vendor = VendorCommand(command);
    if (vendor == 0)
        return false;
    // The number is the preset (nValue2) for go-to-preset, nValue1 for tours, aux and codes 42 to
    // 49, and 0 for plain moves.
    int number = 0;
    if (command == PTZ_GOTO_PRESET)
        number = p.nValue2;
    else if (command == PTZ_RUN_TOUR || command == PTZ_AUX_ON || command == PTZ_AUX_OFF
             || (command >= 42 && command <= 49))
        number = p.nValue1;
    // A stop comes from either the bStop flag or a stop code.
    const bool stop = p.bStop != 0 || IsStopCommand(command);
    // Clamped to 1..8: 0 gives 1, 20 gives 8. For go-to-preset, nValue2 serves as both the preset
    // number and the speed.
    const int speed = std::clamp(p.nValue2, 1, 8);
    return GT_PtzControl(vendorLogin, channel, vendor, speed, number, stop ? 1 : 0) != 0;
}

bool CPelmarkControl::GetDevConfig(int vendorLogin, int command, int channel, void *buffer)
{
    if (vendorLogin < 0 || !buffer)
        return false;
    Lines lines;
    switch (command) {
    case CFG_CHANNEL_NAME: {
        // The whole names block is read, not one channel.
        if (!ReadBlock(vendorLogin, "names", -1, &lines))
            return false;
        auto *names = static_cast<VG_CHANNELNAME_CFG *>(buffer);
        std::memset(names, 0, sizeof *names);
        int i = 0;
        for (const auto &line : lines) {
            const int bar = line.second.indexOf('|');
            // Skips other keys, values with no '|' or a leading one, and names beyond
            // CHANNEL_NAME_COUNT; the name may contain further '|'.
            if (line.first != "name" || bar <= 0 || i >= CHANNEL_NAME_COUNT)
                continue;
            names->entries[i].nChannel = line.second.left(bar).toInt();
            CopyBounded(names->entries[i].szName, CHANNEL_NAME_LEN, line.second.mid(bar + 1).constData());
            ++i;
        }
        return true;
    }
    case CFG_SCREEN_DIVISION: {
        if (!ReadBlock(vendorLogin, "division", -1, &lines))
            return false;
        auto *div = static_cast<ScreenDivisionCfg *>(buffer);
        // The struct is not cleared first; missing keys set their fields to 0.
        div->mode = Value(lines, "mode").toInt();
        div->channelMask = Value(lines, "mask").toUInt();
        div->channel = uint8_t(Value(lines, "channel").toInt());
        return true;
    }
    case CFG_NET_CONFIGURE: {
        if (!ReadBlock(vendorLogin, "network", -1, &lines))
            return false;
        auto *net = static_cast<VG_NET_CONFIGURE *>(buffer);
        // Cleared first so missing keys leave empty strings.
        std::memset(net, 0, sizeof *net);
        CopyBounded(net->szIp, sizeof net->szIp, Value(lines, "ip").constData());
        CopyBounded(net->szMask, sizeof net->szMask, Value(lines, "mask").constData());
        CopyBounded(net->szGateway, sizeof net->szGateway, Value(lines, "gateway").constData());
        CopyBounded(net->szDns, sizeof net->szDns, Value(lines, "dns").constData());
        net->dwPort = Value(lines, "port").toUInt();
        net->dwHttpPort = Value(lines, "httpPort").toUInt();
        return true;
    }
    case CFG_DIGITAL_CHANNEL: {
        if (!ReadBlock(vendorLogin, "digital", -1, &lines))
            return false;
        for (const auto &line : lines) {
            const QList<QByteArray> f = line.second.split('|');
            const int ch = f.value(0).toInt();
            // Only channels 0..63 are filled, and only the requested one unless channel is
            // negative; other entries of the buffer are left as they were.
            if (line.first != "digital" || ch < 0 || ch >= 64 || (channel >= 0 && ch != channel))
                continue;
            FillDigitalEntry(DigitalEntry(buffer, ch), f);
        }
        return true;
    }
    // Only reads the block; the buffer is not filled, and true means only that the read succeeded.
    case CFG_CHANNEL_EXTRA: return ReadBlock(vendorLogin, "channel", channel, &lines);
    default: return false;
    }
}

bool CPelmarkControl::SetDevConfig(int vendorLogin, int command, int channel, const void *buffer)
{
    if (vendorLogin < 0 || !buffer)
        return false;
    QByteArray text;
    const char *block = nullptr;
    switch (command) {
    case CFG_CHANNEL_NAME: {
        block = "names";
        const auto *names = static_cast<const VG_CHANNELNAME_CFG *>(buffer);
        for (const VG_CHANNELNAME_ENTRY &e : names->entries) {
            const QByteArray name = Field(e.szName, CHANNEL_NAME_LEN);
            // Entries with an empty name produce no line.
            if (!name.isEmpty())
                text += "name=" + QByteArray::number(e.nChannel) + '|' + name + '\n';
        }
        break;
    }
    case CFG_SCREEN_DIVISION: {
        block = "division";
        const auto *div = static_cast<const ScreenDivisionCfg *>(buffer);
        text = "mode=" + QByteArray::number(div->mode) + "\nmask=" + QByteArray::number(div->channelMask)
            + "\nchannel=" + QByteArray::number(div->channel) + '\n';
        break;
    }
    case CFG_NET_CONFIGURE: {
        block = "network";
        const auto *net = static_cast<const VG_NET_CONFIGURE *>(buffer);
        text = "ip=" + Field(net->szIp, sizeof net->szIp) + "\nmask=" + Field(net->szMask, sizeof net->szMask)
            + "\ngateway=" + Field(net->szGateway, sizeof net->szGateway)
            + "\ndns=" + Field(net->szDns, sizeof net->szDns) + "\nport=" + QByteArray::number(net->dwPort)
            + "\nhttpPort=" + QByteArray::number(net->dwHttpPort) + '\n';
        break;
    }
    case CFG_DIGITAL_CHANNEL:
        block = "digital";
        // All 64 entries, or only the requested one, in the same line format the read parses.
        for (int ch = 0; ch < 64; ++ch)
            if (channel < 0 || ch == channel)
                text += DigitalLine(ch, DigitalEntry(const_cast<void *>(buffer), ch));
        break;
    default: return false;
    }
    // The built text goes to the named block in one call.
    return GT_ConfigSet(vendorLogin, block, text.constData()) != 0;
}

bool CPelmarkControl::IoControl(int vendorLogin, int ioType, const void *buffer, int length)
{
    // Only io type 1 is handled, and only with a buffer at least as large as AlarmOutputBlock.
    if (vendorLogin < 0 || ioType != 1 || !buffer || length < int(sizeof(AlarmOutputBlock)))
        return false;
    const auto *output = static_cast<const AlarmOutputBlock *>(buffer);
    return GT_SetAlarmOutput(vendorLogin, output->index, output->state != 0 ? 1 : 0) != 0;
}

void CPelmarkControl::SynDeviceTime(int vendorLogin)
{
    if (vendorLogin < 0)
        return;
    // The device clock is set from this host's current time.
    const GtTime now = GtTimeFromEpoch(int64_t(std::time(nullptr)));
    GT_SetTime(vendorLogin, &now);
}

bool CPelmarkControl::Upgrade(int vendorLogin, const char *firmwareFile)
{
    return vendorLogin >= 0 && GT_UpgradeFile(vendorLogin, firmwareFile) != 0;
}

int CPelmarkControl::CheckUpgradeFromServer(int vendorLogin, char *versionText)
{
    if (!versionText)
        return 0;
    // Cleared first so the caller sees an empty text when the check fails or the login is
    // negative; the vendor may write up to VERSION_TEXT_SIZE bytes.
    versionText[0] = 0;
    return vendorLogin >= 0 && GT_UpgradeCheck(vendorLogin, versionText, VERSION_TEXT_SIZE) ? 1 : 0;
}

int CPelmarkControl::StartUpgradeFromServer(int vendorLogin, const char *version)
{
    return vendorLogin >= 0 && GT_UpgradeServer(vendorLogin, version) ? 1 : 0;
}
