#include "mainwindow/CMainWindowCloudSink.h"

#include "mainwindow/FatherTabWidget.h"
#include "model/GroupOrgRecord.h"
#include "platform/os/OsText.h"

#include <QDeadlineTimer>

namespace {
std::unique_ptr<CMainWindowCloudSink> g_sink;
}

CMainWindowCloudSink::CMainWindowCloudSink(FatherTabWidget *window) : m_window(window)
{
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &CMainWindowCloudSink::RunSlice);
}

int CMainWindowCloudSink::AddGroupOrg(int parentId, const QString &name, int cloud)
{
    GroupOrgRecord group;
    group.nParentId = parentId;
    group.nCloud = cloud;
    const QByteArray utf8 = name.toUtf8();
    CopyBounded(group.szName, sizeof group.szName, utf8.constData(), size_t(utf8.size()));
    const int result = m_window->AddGroupOrg(&group);
    return result == 0 ? group.nId : qMin(result, 0);
}

int CMainWindowCloudSink::AddDevice(DEVICE_INFO info)
{
    return m_window->AddDevice(info);
}

int CMainWindowCloudSink::UpdateDevice(DEVICE_INFO info)
{
    // Written with the flow's other changes: a whole save for each would hold the window.
    return m_window->UpdateDevice(info, false);
}

void CMainWindowCloudSink::DelDevices(const std::vector<DEVICE_INFO> &devices)
{
    m_window->DelDevices(devices);
}

void CMainWindowCloudSink::Tell(const QString &text)
{
    m_window->showTipMessage(text, true, 0);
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
            if (!m_slices.isActive())
                m_slices.start();
        },
        Qt::QueuedConnection);
}

void CMainWindowCloudSink::RunSlice()
{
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
    const bool done = changes->Step(this, QDeadlineTimer(SLICE_MS));
    m_inSlice = false;
    if (!done)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.pop_front();
}

void CMainWindowCloudSink::Install(FatherTabWidget *window)
{
    std::unique_ptr<CMainWindowCloudSink> sink(window ? new CMainWindowCloudSink(window) : nullptr);
    ICloudDeviceSink::Set(sink.get());
    g_sink = std::move(sink);
}
