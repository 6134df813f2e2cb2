/*
 * Carries the login module's cloud changes into the window's device changes as the account's. Run
 * queues a change set from any thread under the mutex, then asks the window's thread to start a
 * zero-interval timer. Each timeout runs RunSlice, which steps the front set for at most SLICE_MS,
 * pops it once Step reports it finished, and stops the timer when the queue is empty. All removals
 * of one flow share one Pass, which EndRemovals or the destructor closes.
 */
#include "mainwindow/CMainWindowCloudSink.h"

#include "mainwindow/CDeviceChanges.h"
#include "model/GroupOrgRecord.h"
#include "platform/os/OsText.h"

#include <QDeadlineTimer>

namespace {
// Holds the installed sink. Install hands the new pointer to ICloudDeviceSink::Set before moving
// it in here, so the former sink is destroyed only after it is no longer the one set.
std::unique_ptr<CMainWindowCloudSink> g_sink;
}

CMainWindowCloudSink::CMainWindowCloudSink(CDeviceChanges *changes) : m_changes(changes)
{
    // With an interval of zero, a slice runs each time the event loop comes round, and the
    // window's own events are handled between slices.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &CMainWindowCloudSink::RunSlice);
}

// A flow left in its removals as the program ends: what names the devices it removed still goes,
// without a toast on a window that is being released.
CMainWindowCloudSink::~CMainWindowCloudSink()
{
    if (m_removal)
        m_removal->End(false);
}

int CMainWindowCloudSink::AddGroupOrg(int parentId, const QString &name, int cloud)
{
    GroupOrgRecord group;
    group.nParentId = parentId;
    group.nCloud = cloud;
    const QByteArray utf8 = name.toUtf8();
    CopyBounded(group.szName, sizeof group.szName, utf8.constData(), size_t(utf8.size()));
    const int result = m_changes->AddGroup(&group, CDeviceChanges::ACCOUNT);
    // A result of 0 means success, and the new id is read back from the record. Any other result
    // is clamped to at most zero: 3 becomes 0, while -2 stays -2.
    return result == 0 ? group.nId : qMin(result, 0);
}

int CMainWindowCloudSink::AddDevice(DEVICE_INFO info)
{
    return m_changes->AddDevice(info, CDeviceChanges::ACCOUNT);
}

int CMainWindowCloudSink::UpdateDevice(DEVICE_INFO info)
{
    return m_changes->UpdateDevice(info, CDeviceChanges::ACCOUNT);
}

void CMainWindowCloudSink::RemoveDevices(const QList<int> &deviceIds, bool noLongerHeld)
{
    // The first removal of a flow opens the Pass with the reason from that call. Later calls join
    // it whatever their noLongerHeld is, until EndRemovals.
    if (!m_removal)
        m_removal = std::make_unique<CDeviceRemoval::Pass>(m_changes->Removal(),
                                                           noLongerHeld ? CDeviceRemoval::NO_LONGER_IN_ACCOUNT
                                                                        : CDeviceRemoval::DELETED_FROM_ACCOUNT);
    m_removal->Remove(deviceIds);
}

void CMainWindowCloudSink::EndRemovals()
{
    // Destroying the Pass here means the next RemoveDevices opens a new one.
    m_removal.reset();
}

void CMainWindowCloudSink::Tell(const QString &text)
{
    // A ZQ import tells from the login module's thread: the toast is shown on the window's.
    QMetaObject::invokeMethod(this, [this, text] { m_changes->Tell(text); });
}

void CMainWindowCloudSink::Run(std::unique_ptr<CCloudAccountChanges> changes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(changes));
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Several Run calls before the timer fires each post a start; this check makes the
            // later ones no-ops.
            if (!m_slices.isActive())
                m_slices.start();
        },
        Qt::QueuedConnection);
}

void CMainWindowCloudSink::RunSlice()
{
    // A Step that opens a nested event loop lets the timer fire again; that inner timeout returns
    // here without touching the queue.
    if (m_inSlice)
        return;
    CCloudAccountChanges *changes = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty()) {
            m_slices.stop();
            return;
        }
        changes = m_queue.front().get();
    }
    // Only this thread takes changes off the queue: the front stays while it is made.
    m_inSlice = true;
    // Step gets a deadline SLICE_MS from now. A set that is not finished stays at the front and is
    // stepped again on the next timeout.
    const bool done = changes->Step(this, QDeadlineTimer(SLICE_MS));
    m_inSlice = false;
    if (!done)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.pop_front();
}

void CMainWindowCloudSink::Install(CDeviceChanges *changes)
{
    // A null changes installs no sink: Set receives null and the former sink is destroyed.
    std::unique_ptr<CMainWindowCloudSink> sink(changes ? new CMainWindowCloudSink(changes) : nullptr);
    ICloudDeviceSink::Set(sink.get());
    g_sink = std::move(sink);
}
