#pragma once
// What the playback page's tests share: a stand-in main window that keeps the controller's posts,
// the Device panel's channel items, and the operator's search in that panel.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "engine/TakeMsgs.h"
#include "msg/LogicMsgIds.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "video/CPlaybackHost.h"
#include "video/RecordingBus.h"
#include "widgets/DefDateTimeEdit.h"

namespace PlaybackTestTools {

// The controller's posts (through the bus it is given, Bus()) and download states, kept.
class KeptPosts : public CPlaybackHost, public KeptBusPosts
{
public:
    QList<QPair<int, int>> flushed; // play id, status

    void FlushDownLoadStatus(int id, int status, const QString &) override { flushed << qMakePair(id, status); }
    QList<Inner_Msg_t> Of(int msgId) const
    {
        QList<Inner_Msg_t> out;
        for (const Inner_Msg_t &m : posted)
            if (m.msgId == msgId)
                out << m;
        return out;
    }
    // The posts of that id, taken out.
    QList<Inner_Msg_t> Take(int msgId) { return TakeMsgs(posted, msgId); }
};

inline QTreeWidgetItem *ChannelItem(QTreeWidget *tree, int device, int channel)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel
            && (*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt() == device
            && (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt() == channel)
            return *it;
    return nullptr;
}

// The day to search on the simulator: the one of the last 24 hours that holds more of its hourly
// recordings.
inline QDate SearchDay()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.time().hour() >= 12 ? now.date() : now.date().addDays(-1);
}

// Only the device's `channels` checked in the panel; false when one is not in its tree.
inline bool CheckOnly(CPlaybackMenuwnd *panel, int device, const QList<int> &channels)
{
    for (QTreeWidgetItem *item : panel->CheckedChannels())
        item->setCheckState(0, Qt::Unchecked);
    for (int c : channels) {
        QTreeWidgetItem *item = ChannelItem(panel->treeWidget(), device, c);
        if (!item) {
            qWarning("channel %d is not in the panel's tree", c);
            return false;
        }
        item->setCheckState(0, Qt::Checked);
    }
    return true;
}

// The whole of `day` in the panel's start and finish times.
inline void SetDay(CPlaybackMenuwnd *panel, const QDate &day)
{
    panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditStart"))->setDateTime(QDateTime(day, QTime(0, 0)));
    panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditFinish"))
        ->setDateTime(QDateTime(day, QTime(23, 59, 59)));
}

// The operator's search of the device's `channels` over `day`, up to the click on Search; the
// answers come through the test's pump, and the button is enabled again once they have.
inline bool StartSearch(CPlaybackMenuwnd *panel, int device, const QList<int> &channels, const QDate &day)
{
    if (!CheckOnly(panel, device, channels))
        return false;
    SetDay(panel, day);
    QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
    return true;
}

} // namespace PlaybackTestTools
