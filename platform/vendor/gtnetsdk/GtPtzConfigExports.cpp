// The PTZ and configuration calls of gtnetsdk, each one simulator request.
#include "platform/vendor/gtnetsdk/CGtNetSdk.h"
#include "platform/vendor/gtnetsdk/GtPtzConfig.h"

#include "platform/devsim/client/DevsimPtzProtocol.h"
#include "platform/os/OsText.h"

#include <cstring>

using devsim::DevsimFields;

namespace {

// Every export below sends its request through here. The caller's out, when given, receives the
// reply fields. The result is whatever CGtNetSdk::Request answers, so the 1/0 results the header
// promises rest on it.
int Request(int loginHandle, uint16_t type, const DevsimFields &in, DevsimFields *out = nullptr)
{
    return CGtNetSdk::Instance().Request(loginHandle, type, in, out);
}

// Turns a GtPtzCommand into the simulator's action word by indexing the table. Slot 0 is null, so
// GT_PTZ_UP (1) gives "up", GT_PTZ_GOTO_PRESET (15) gives "goto" and GT_PTZ_AUTO_FOCUS (25) gives
// "autofocus". The table must stay in the enum's order.
const char *Action(int command)
{
    static const char *const actions[] = {
        nullptr,      "up",        "down",   "left",    "right",     "upleft",    "upright",
        "downleft",   "downright", "zoomin", "zoomout", "focusnear", "focusfar",  "irisopen",
        "irisclose",  "goto",      "tour",   "autopan", "scanleft",  "scanright", "scan",
        "patternrec", "pattern",   "aux",    "centre",  "autofocus",
    };
    // The bound comes from the table's own size, 26 entries. Zero, negatives and anything above 25
    // give null.
    return command > 0 && command < int(sizeof actions / sizeof *actions) ? actions[command] : nullptr;
}

// Starts the field set that most requests share, with the channel first. Callers chain further add
// calls onto the returned object.
DevsimFields OnChannel(int channel)
{
    return DevsimFields().add("channel", channel);
}

} // namespace

GTNET_API int GT_PtzControl(int loginHandle, int channel, int command, int speed, int number, int stop)
{
    const char *action = Action(command);
    // An unknown command answers 0 without sending anything.
    if (!action)
        return 0;
    // number is always sent, even for commands that do not use it, and stop is sent as exactly 0
    // or 1.
    return Request(
        loginHandle, devsim::MsgPtzControl,
        OnChannel(channel).add("action", action).add("speed", speed).add("number", number).add("stop", stop ? 1 : 0));
}

GTNET_API int GT_PresetSet(int loginHandle, int channel, int preset, const char *name)
{
    // A null name is sent as an empty string, not refused.
    return Request(loginHandle, devsim::MsgPresetSet,
                   OnChannel(channel).add("preset", preset).add("name", name ? name : ""));
}

GTNET_API int GT_PresetDelete(int loginHandle, int channel, int preset)
{
    return Request(loginHandle, devsim::MsgPresetDelete, OnChannel(channel).add("preset", preset));
}

GTNET_API int GT_PresetList(int loginHandle, int channel, GtPreset *out, int max)
{
    DevsimFields reply;
    // A null out or a negative max fails with -1 before any request. A max of 0 still makes the
    // request and answers 0.
    if (!out || max < 0 || !Request(loginHandle, devsim::MsgPresetList, OnChannel(channel), &reply))
        return -1;
    int count = 0;
    // Each "preset" value has the form "<number>|<name>". For example, "3|Gate" fills number 3 and
    // name "Gate".
    for (const std::string &line : reply.values("preset")) {
        if (count >= max)
            break;
        const size_t bar = line.find('|');
        // A line with no bar is skipped without using one of the caller's slots.
        if (bar == std::string::npos)
            continue;
        GtPreset &p = out[count++];
        // The entry is zeroed first, so the name's unused bytes are zero.
        std::memset(&p, 0, sizeof p);
        p.number = std::atoi(line.substr(0, bar).c_str());
        // The name is bounded by the 64-byte field, and the text after the first bar becomes the
        // name.
        CopyBounded(p.name, sizeof p.name, line.c_str() + bar + 1);
    }
    return count;
}

GTNET_API int GT_TourAddPoint(int loginHandle, int channel, const GtTourPoint *point)
{
    if (!point)
        return 0;
    return Request(loginHandle, devsim::MsgTourAdd,
                   OnChannel(channel)
                       .add("tour", point->tour)
                       .add("position", point->position)
                       .add("preset", point->preset)
                       .add("dwell", point->dwell)
                       .add("speed", point->speed));
}

GTNET_API int GT_TourRemovePoint(int loginHandle, int channel, int tour, int preset)
{
    return Request(loginHandle, devsim::MsgTourRemove, OnChannel(channel).add("tour", tour).add("preset", preset));
}

GTNET_API int GT_TourClear(int loginHandle, int channel, int tour)
{
    return Request(loginHandle, devsim::MsgTourClear, OnChannel(channel).add("tour", tour));
}

GTNET_API int GT_TourList(int loginHandle, int channel, GtTourPoint *out, int max)
{
    DevsimFields reply;
    if (!out || max < 0 || !Request(loginHandle, devsim::MsgTourList, OnChannel(channel), &reply))
        return -1;
    int count = 0;
    for (const std::string &line : reply.values("point")) {
        // The split happens before the max check, so the line that hits max is split and then
        // dropped.
        const std::vector<std::string> f = devsim::splitBar(line);
        if (count >= max)
            break;
        // A point needs five bar-separated fields, in GtTourPoint order: tour, position, preset,
        // dwell, speed. Shorter lines are skipped, and atoi turns any non-numeric field into 0.
        if (f.size() < 5)
            continue;
        out[count++] = GtTourPoint{std::atoi(f[0].c_str()), std::atoi(f[1].c_str()), std::atoi(f[2].c_str()),
                                   std::atoi(f[3].c_str()), std::atoi(f[4].c_str())};
    }
    return count;
}

GTNET_API int GT_ConfigGet(int loginHandle, const char *block, int channel, char *out, int size)
{
    DevsimFields reply;
    if (!block || !out || size < 1
        || !Request(loginHandle, devsim::MsgConfigGet, OnChannel(channel).add("block", block), &reply))
        return -1;
    // The reply's fields are written back out as text, which becomes the caller's block text.
    const std::string text = reply.serialize();
    // There must be room for the terminator: 10 characters need a size of at least 11. If the
    // buffer is smaller, the call answers -1 and writes nothing.
    if (text.size() + 1 > size_t(size))
        return -1;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return int(text.size());
}

GTNET_API int GT_ConfigSet(int loginHandle, const char *block, const char *text)
{
    if (!block || !text)
        return 0;
    // The caller's text is parsed into fields and appended after "block", so the block name always
    // leads the request.
    DevsimFields in = DevsimFields::parse(text);
    DevsimFields request;
    request.add("block", block);
    for (const auto &item : in.items())
        request.add(item.first, item.second);
    return Request(loginHandle, devsim::MsgConfigSet, request);
}

GTNET_API int GT_SetAlarmOutput(int loginHandle, int output, int on)
{
    // on is sent as exactly 0 or 1 under the field "state".
    return Request(loginHandle, devsim::MsgAlarmOutput, DevsimFields().add("index", output).add("state", on ? 1 : 0));
}

GTNET_API int GT_SetTime(int loginHandle, const GtTime *time)
{
    if (!time)
        return 0;
    // The GtTime is converted to seconds since the epoch before it is sent.
    return Request(loginHandle, devsim::MsgTimeSync, DevsimFields().add("time", GtTimeToEpoch(*time)));
}

GTNET_API int GT_UpgradeFile(int loginHandle, const char *path)
{
    // A null or empty path is refused locally with 0.
    if (!path || !*path)
        return 0;
    return Request(loginHandle, devsim::MsgUpgrade, DevsimFields().add("file", path));
}

GTNET_API int GT_UpgradeCheck(int loginHandle, char *version, int size)
{
    DevsimFields reply;
    // Failure answers 0, not -1, because this is not one of the list calls.
    if (!version || size < 1 || !Request(loginHandle, devsim::MsgUpgradeCheck, DevsimFields(), &reply))
        return 0;
    // The reply's version is truncated to fit size, terminator included.
    CopyBounded(version, size_t(size), reply.value("version").c_str());
    return 1;
}

GTNET_API int GT_UpgradeServer(int loginHandle, const char *version)
{
    if (!version || !*version)
        return 0;
    // This uses the same MsgUpgrade message as GT_UpgradeFile. Only the field name, "version"
    // instead of "file", tells the two apart.
    return Request(loginHandle, devsim::MsgUpgrade, DevsimFields().add("version", version));
}
