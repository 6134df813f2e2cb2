/*
 * Widget-free helpers of the live page, reading nothing but their arguments, except MayReplay,
 * which also checks the user's rights. They round window counts up to grid sizes and split
 * page*1000+index ids. They also look up the pad's PTZ codes and the scale list's values and texts
 * in fixed tables, and build snapshot paths.
 */
#include "pages/liveview/CLiveViewRules.h"

#include "app/CAppContext.h"
#include "engine/LocalFileNames.h"
#include "model/UserRights.h"
#include "video/CChannelGate.h"

namespace {
// Indexed by pad command; 11 entries, so commands 0 to 10 map and any other gives -1.
const int kPtzCodes[] = {8, 0, 1, 2, 3, 32, 34, 33, 35, 4, 5};
// Parallel to kScaleTexts, one entry for each of the SCALE_ITEMS rows.
const int kScaleValues[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
// The first two entries are translation keys; the rest are shown as they stand.
const char *const kScaleTexts[] = {
    "LiveView.Original", "LiveView.Full-Win", "4:3", "3:4", "5:4", "4:5", "16:9", "9:16", "64:9", "9:64"};
} // namespace

// Rounds up to the next grid size: 5 gives 6, 10 gives 16, 0 or less gives 1, and anything above
// 36 gives 64.
int CLiveViewRules::LayoutSize(int n)
{
    if (n <= 1)
        return 1;
    if (n <= 4)
        return 4;
    if (n <= 6)
        return 6;
    if (n <= 8)
        return 8;
    if (n == 9)
        return 9;
    if (n <= 16)
        return 16;
    if (n <= 36)
        return 36;
    return 64;
}

int CLiveViewRules::OwnIndex(int page, int wndId)
{
    // Page 1 with id 1005 gives 5. Page 1 with id 2003 gives -1, and page 0 with id 75 gives -1
    // because 75 is not below PAGE_WINDOWS.
    if (wndId < 0 || wndId / 1000 != page)
        return -1;
    const int index = wndId % 1000;
    return index < PAGE_WINDOWS ? index : -1;
}

int CLiveViewRules::PtzCode(int padCommand)
{
    if (padCommand < 0 || padCommand >= int(sizeof kPtzCodes / sizeof kPtzCodes[0]))
        return -1;
    return kPtzCodes[padCommand];
}

int CLiveViewRules::RangeFlag(QPoint start, QPoint end)
{
    // Start (10,0) and end (90,0) give 1. Start 50 and end 20 give 0, and so do two zero points,
    // since 0 >= max(0,0).
    return start.x() >= qMax(end.x(), 0) ? 0 : 1;
}

int CLiveViewRules::ScaleValue(int item)
{
    return item >= 0 && item < SCALE_ITEMS ? kScaleValues[item] : 0;
}

QString CLiveViewRules::ScaleText(int item)
{
    return item >= 0 && item < SCALE_ITEMS ? QString::fromLatin1(kScaleTexts[item]) : QString();
}

QString CLiveViewRules::SnapshotPath(const QString &folder, const QString &deviceName, const QString &address,
                                     const QString &channelWord, int channel, const QString &stamp, int pictureFormat)
{
    // An empty device name falls back to the address.
    const QString device = deviceName.isEmpty() ? address : deviceName;
    // A name of ".." or with a separator stays one name inside the folder.
    const QString safe = QString::fromUtf8(LocalFileNames::SafeNamePart(device.toUtf8()));
    // The channel is shown 1-based, so channel 0 becomes word_1.
    const QString channelText = QStringLiteral("%1_%2").arg(channelWord).arg(channel + 1);
    // Any non-zero picture format writes a .bmp file.
    const QString extension = pictureFormat != 0 ? QStringLiteral(".bmp") : QStringLiteral(".jpg");
    return folder + QLatin1Char('/') + safe + QLatin1Char('_') + channelText + QLatin1Char('-') + stamp + extension;
}

bool CLiveViewRules::MayReplay(int deviceId, int channel)
{
    const CAppContext *context = CAppContext::GetInstance();
    // Both rights are needed; either one missing refuses.
    return (context->m_nMenuRights & UserRights::Playback) != 0
        && CChannelGate::Allows(deviceId, channel, UserRights::PlaybackKind);
}
