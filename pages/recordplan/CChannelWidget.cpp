/*
 * Keeps two lists in step: cards in m_items and entries in m_channels. addCard fills both, from
 * the backup model at construction and on a dropped channel. A card's delete button removes that
 * card and the first matching entry, while RemoveDevice removes every card and entry of a device.
 * SaveChannels rebuilds the model from the entries alone. Drags are accepted only when they carry
 * a channel item of the logged-in device tree.
 */
#include "pages/recordplan/CChannelWidget.h"

#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupChannel.h"
#include "model/DEVICE_INFO.h"
#include "pages/recordplan/CChannelItem.h"
#include "widgets/CInformation.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/FlowLayout.h"
#include "widgets/MyMimeData.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTreeWidgetItem>

namespace {
// Every card gets this one size from the flow layout, so the rows line up.
const QSize kCardSize(150, 122);

// The dragged video channel of a tree of logged-in devices, or null.
QTreeWidgetItem *DraggedChannel(const QMimeData *data, QObject *source)
{
    // Only MyMimeData whose text is "2" and that has a drag source passes, and only when its tree
    // item is of the channel kind.
    const auto *payload = qobject_cast<const MyMimeData *>(data);
    if (!payload || !source || payload->text() != QLatin1String("2"))
        return nullptr;
    QTreeWidgetItem *item = payload->getItem();
    if (!item || item->data(0, CLoginDeviceTree::ROLE_KIND).toInt() != CLoginDeviceTree::KIND_CHANNEL)
        return nullptr;
    return item;
}
} // namespace

CChannelWidget::CChannelWidget(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    m_layout = new FlowLayout(this, -1, -1, -1);
    m_layout->setContentsMargins(50, 30, 50, 30);
    m_layout->setFixedItemSize(kCardSize);
    LoadChannels();
}

bool CChannelWidget::addCard(int deviceId, int channel, int type)
{
    // An unknown device adds neither a card nor an entry. A channel of such a device in the file
    // therefore drops out and is left out of the next save.
    DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(deviceId);
    if (!device)
        return false;
    // qstrnlen caps the length at the array size, so a name that fills DevName without a
    // terminator is still read in bounds.
    const QString name =
        QString::fromUtf8(device->DevName, static_cast<int>(qstrnlen(device->DevName, sizeof device->DevName)));
    // The device is released right after its name is copied; nothing else in it is used.
    device->Release();
    auto *card = new CChannelItem(this);
    card->m_nDevId = deviceId;
    card->m_nChannel = channel;
    // The label counts channels from 1, so channel 0 of device "Gate" shows "Gate:1".
    card->setText(QStringLiteral("%1:%2").arg(name).arg(channel + 1));
    connect(card, &CChannelItem::sig_delete, this, &CChannelWidget::slot_Delete);
    m_items.append(card);
    m_channels.append(Entry{deviceId, channel, type});
    m_layout->addFixedWidget(card);
    return true;
}

void CChannelWidget::LoadChannels()
{
    CXmlBackUpManager *model = CDataCenter::GetInstance()->GetBackupManager();
    for (CXmlBackupChannel *c = model->GetFirstChannel(); c; c = model->GetNextChannel())
        addCard(c->DevID, c->ChannelNo, c->channeltype);
}

bool CChannelWidget::bExitChannel(int deviceId, int channel) const
{
    for (const Entry &entry : m_channels) {
        if (entry.DevID == deviceId && entry.ChannelNo == channel)
            return true;
    }
    return false;
}

void CChannelWidget::AddChannel(int deviceId, int channel)
{
    // A duplicate shows a modal message and adds nothing.
    if (bExitChannel(deviceId, channel)) {
        CInformation box;
        box.setText(CInitLanguage::GetInstance()->translate(QStringLiteral("RecordPlan.This Channel has added!")));
        box.exec();
        return;
    }
    addCard(deviceId, channel, CXmlBackupChannel::VIDEO);
}

void CChannelWidget::slot_Delete()
{
    // Returns when called other than through a card's sig_delete.
    auto *card = qobject_cast<CChannelItem *>(sender());
    if (!card)
        return;
    for (int i = 0; i < m_channels.size(); ++i) {
        if (m_channels.at(i).DevID == card->m_nDevId && m_channels.at(i).ChannelNo == card->m_nChannel) {
            m_channels.removeAt(i);
            // Only the first matching entry goes, to match the one card removed.
            break;
        }
    }
    m_items.removeOne(card);
    m_layout->removeWidget(card);
    card->hide();
    // The slot runs inside the card's own signal, so it is deleted later rather than at once.
    card->deleteLater();
}

void CChannelWidget::RemoveDevice(long deviceId)
{
    // Walking backward keeps removeAt from skipping the element after each removal.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        CChannelItem *card = m_items.at(i);
        if (card->m_nDevId != deviceId)
            continue;
        m_items.removeAt(i);
        m_layout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    for (int i = m_channels.size() - 1; i >= 0; --i)
        if (m_channels.at(i).DevID == deviceId)
            m_channels.removeAt(i);
}

bool CChannelWidget::SaveChannels()
{
    CXmlBackUpManager *model = CDataCenter::GetInstance()->GetBackupManager();
    // The model is emptied first. If Save fails, the model still holds the new list while the file
    // keeps the old one.
    model->ClearChannels();
    for (const Entry &entry : m_channels) {
        // Only video and alarm-input entries are written. The name uses the 0-based number, so
        // channel 0 is saved as "Channel0".
        if (entry.channeltype == CXmlBackupChannel::VIDEO)
            model->AddChannel(entry.DevID, entry.ChannelNo,
                              QStringLiteral("Channel%1").arg(entry.ChannelNo).toUtf8().constData(),
                              CXmlBackupChannel::VIDEO);
        else if (entry.channeltype == CXmlBackupChannel::ALARM_INPUT)
            model->AddChannel(entry.DevID, entry.ChannelNo,
                              QStringLiteral("Port%1").arg(entry.ChannelNo).toUtf8().constData(),
                              CXmlBackupChannel::ALARM_INPUT);
    }
    if (model->Save() < 0)
        return false;
    // sig_save is emitted only after the file was written.
    emit sig_save();
    return true;
}

void CChannelWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Running the same check on enter lets a valid drag be accepted from its first moment over the
    // board.
    dragMoveEvent(event);
}

void CChannelWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (DraggedChannel(event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CChannelWidget::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *item = DraggedChannel(event->mimeData(), event->source());
    if (!item) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The device id comes from the item's device role and the channel number from its id role.
    AddChannel(item->data(0, CLoginDeviceTree::ROLE_DEVICE).toInt(), item->data(0, CLoginDeviceTree::ROLE_ID).toInt());
}
