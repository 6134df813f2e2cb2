#include "mainwindow/CMainWindowCloudSink.h"

#include "mainwindow/FatherTabWidget.h"
#include "model/GroupOrgRecord.h"
#include "platform/os/OsText.h"

#include <memory>

namespace {
std::unique_ptr<CMainWindowCloudSink> g_sink;
}

int CMainWindowCloudSink::AddGroupOrg(int parentId, const QString &name)
{
    GroupOrgRecord group;
    group.nParentId = parentId;
    const QByteArray utf8 = name.toUtf8();
    CopyBounded(group.szName, sizeof group.szName, utf8.constData(), size_t(utf8.size()));
    return m_window->AddGroupOrg(&group);
}

int CMainWindowCloudSink::AddDevice(DEVICE_INFO info)
{
    return m_window->AddDevice(info);
}

int CMainWindowCloudSink::UpdateDevice(DEVICE_INFO info)
{
    return m_window->UpdateDevice(info);
}

int CMainWindowCloudSink::DelDevice(DEVICE_INFO info)
{
    return m_window->DelDevice(info);
}

void CMainWindowCloudSink::Tell(const QString &text)
{
    m_window->showTipMessage(text, true, 0);
}

void CMainWindowCloudSink::Install(FatherTabWidget *window)
{
    std::unique_ptr<CMainWindowCloudSink> sink(window ? new CMainWindowCloudSink(window) : nullptr);
    ICloudDeviceSink::Set(sink.get());
    g_sink = std::move(sink);
}
