/*
 * Removes devices from the device list by id. Each device is copied from the data center and has
 * its live video closed and its login ended. The pages then drop it, it comes off the automatic
 * login and its operation-log row is written, and the data center deletes the whole batch at the
 * end. A Pass gathers ids over any number of Remove calls. Its End, called once directly or by the
 * destructor, clears what names the devices from the other stores and passes the count, the first
 * NAMED names and the unwritten files to Tell, which builds the single toast.
 */
#include "mainwindow/CDeviceRemoval.h"

#include "app/OperationLogMessage.h"
#include "app/Tr.h"
#include "engine/FieldText.h"
#include "mainwindow/FatherTabWidget.h"
#include "model/CDataCenter.h"
#include "model/CDeviceReferences.h"
#include "pages/devices/CDevicesWidget.h"
#include "video/CRealPlayHandle.h"

#include <QFileInfo>
#include <vector>

namespace {
// The log row for one removed device, chosen by reason; IMPORT_TAKEN_BACK gives an empty text,
// which Remove takes as no row at all.
QString LogText(CDeviceRemoval::Reason reason, const DEVICE_INFO &device)
{
    switch (reason) {
    case CDeviceRemoval::DELETED: return CDevicesWidget::DeleteLogText(device);
    case CDeviceRemoval::NO_LONGER_IN_ACCOUNT:
        return Tr("Device.Del device,no longer in the cloud account,CloudID:")
            + QString::fromUtf8(FieldText(device.Adress));
    case CDeviceRemoval::DELETED_FROM_ACCOUNT:
        return Tr("Device.Del device,CloudID:") + QString::fromUtf8(FieldText(device.Adress));
    case CDeviceRemoval::IMPORT_TAKEN_BACK: break;
    }
    return QString();
}
} // namespace

// Ids of 0 or below are never looked up. The found record is cleared into `out`, copied, and
// released at once, so the rest of the removal works only on the copy.
bool CDeviceRemoval::CopyOfDevice(int deviceId, DEVICE_INFO *out)
{
    DEVICE_INFO *found = deviceId > 0 ? CDataCenter::GetInstance()->FindDevice(deviceId) : nullptr;
    if (!found)
        return false;
    out->Clear();
    out->Assign(*found);
    found->Release();
    out->TerminateTexts();
    return true;
}

CDeviceRemoval::Pass::~Pass()
{
    End();
}

int CDeviceRemoval::Pass::Remove(const QList<int> &deviceIds)
{
    CDataCenter *center = CDataCenter::GetInstance();
    CRealPlayHandle *live = CRealPlayHandle::GetInstance();
    FatherTabWidget *window = m_removal.m_window;
    // A batch gets one sig_DeletingDevices up front; a single device goes without it.
    if (deviceIds.size() > 1)
        emit window->sig_DeletingDevices(deviceIds);
    int removed = 0;
    std::vector<int> going;
    going.reserve(size_t(deviceIds.size()));
    for (int id : deviceIds) {
        DEVICE_INFO device;
        // Ids this pass already removed, or that the data center no longer holds, are passed over,
        // so a slice repeated in a cloud sweep, or a device gone meanwhile, counts nothing.
        if (m_removedIds.contains(id) || !CopyOfDevice(id, &device))
            continue;
        // Logged out when it has a login handle or when the data center's login state for it is 3.
        if (device.loginHandle != 0 || center->GetDeviceLoginState(id) == 3)
            live->CloseDeviceAndLogout(id, device.loginHandle, device.DevFac);
        // The pages drop what they show of it while the data center still has it.
        emit window->sig_DelDevTreeItem(id, true);
        emit window->sig_DelDevice(id, device.OrgID);
        live->RemoveAutoLogin(id);
        going.push_back(id);
        m_removedIds.insert(id);
        const QString logged = LogText(m_reason, device);
        if (!logged.isEmpty())
            PushOperationLog(logged);
        // Only the first NAMED (3) go into the toast's list: with 5 removed, 3 are named and Tell
        // adds ", +2".
        if (m_named.size() < NAMED)
            m_named << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(FieldText(device.DevName)),
                                                     QString::fromUtf8(FieldText(device.Adress)));
        ++removed;
    }
    // The data center and the device store let them go in one pass.
    center->DeleteDevices(going);
    // Counts only this call's devices; Removed() gives the whole pass's total.
    return removed;
}

void CDeviceRemoval::Pass::End(bool tell)
{
    // m_ended lets End run once, whether it is called directly or by the destructor.
    if (m_ended)
        return;
    m_ended = true;
    // A pass that removed nothing touches no store and shows no toast.
    if (m_removedIds.isEmpty())
        return;
    // Returns the files that could not be written; kept for NotWritten() and the toast.
    m_notWritten = CDeviceReferences::Remove(m_removedIds);
    if (tell)
        m_removal.Tell(m_reason, m_removedIds.size(), m_named, m_notWritten);
}

int CDeviceRemoval::Remove(const QList<int> &deviceIds, Reason reason)
{
    // A pass of its own, ended at once, so this removal is told right away.
    Pass pass(*this, reason);
    const int removed = pass.Remove(deviceIds);
    pass.End();
    return removed;
}

void CDeviceRemoval::Tell(Reason reason, int removed, const QStringList &named, const QStringList &notWritten)
{
    // An import taken back tells its own outcome; only stores left unwritten are added to it.
    QString text;
    if (reason == NO_LONGER_IN_ACCOUNT) {
        QString names = named.join(QStringLiteral(", "));
        // Example: 7 removed with 3 named gives "a, b, c, +4".
        if (removed > named.size())
            names += QStringLiteral(", +%1").arg(removed - named.size());
        text = Tr("Device.Removed from the device list, the cloud account no longer holds them:") + QLatin1Char(' ')
            + names;
    } else if (reason != IMPORT_TAKEN_BACK) {
        // Any other reason: one device is named, several are only counted.
        text = removed == 1 ? Tr("Device.Deleted from the device list:") + QLatin1Char(' ') + named.value(0)
                            : Tr("Device.%1 devices deleted from the device list.").arg(removed);
    }
    if (!notWritten.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        // Not written, the device list still holds the devices: every other store keeps what names them.
        if (notWritten.contains(QFileInfo(CDataCenter::GetInstance()->DataFilePath()).fileName()))
            text += Tr(
                "Device.The device list's file could not be written: the devices stay in it, and what names them in the other files, until it is.");
        else
            text += Tr("Device.What named the deleted devices stays in %1: the file could not be written.")
                        .arg(notWritten.join(QStringLiteral(", ")));
    }
    // With nothing to say, as when an import taken back had every store written, no toast is
    // shown.
    if (!text.isEmpty())
        m_window->showTipMessage(text, true, 0);
}
