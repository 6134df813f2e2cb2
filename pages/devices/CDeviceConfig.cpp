/*
 * Lays out the device configuration page as a fixed-width tree of logged-in devices beside a
 * configuration host. The tree's signals drive the page: choosing a device that passes
 * mayConfigure enables the host and the host's pane and loads that device. The disable signal
 * turns both off. Enabling goes through the pane as well as the host, because the configuration
 * screens are placed in the pane.
 */
#include "pages/devices/CDeviceConfig.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "engine/CDeviceRef.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "widgets/CLoginDeviceTree.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// CONNECT_CLOUD and CONNECT_VENNEL are compared with DEVICE_INFO::bIp; TREE_MODE_DEVICES is the
// mode handed to the tree.
enum { CONNECT_CLOUD = 3, CONNECT_VENNEL = 9, TREE_MODE_DEVICES = 2 };

// The rule of the configuration screens: a device they can reach and may change.
bool mayConfigure(const DEVICE_INFO &device)
{
    // Example: bIp 3 with LoginInfo32 0 is refused, bIp 0 with LoginInfo36 5 is accepted, and bIp
    // 9 is always refused.
    return (device.bIp != CONNECT_CLOUD || device.LoginInfo32 == 1)
        && (device.LoginInfo36 == 0 || device.LoginInfo36 == 5) && device.bIp != CONNECT_VENNEL;
}
} // namespace

CDeviceConfig::CDeviceConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDeviceConfig"));
    resize(500, 385);
    const CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/devicecfgsheet.qss"), context->m_strResourceDir));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QWidget;
    left->setObjectName(QStringLiteral("treewidget"));
    left->setMinimumWidth(210);
    left->setMaximumWidth(211);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    leftLayout->setSpacing(6);
    leftLayout->setContentsMargins(11, 11, 11, 11);
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("widget_2"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setObjectName(QStringLiteral("verticalLayout"));
    rightLayout->setSpacing(6);
    rightLayout->setContentsMargins(11, 11, 11, 11);
    // The pane is kept because EnableHost must switch it along with the host.
    m_pHostPane = right;
    m_pHost = new CSubRemoteCfg(right);
    m_pHost->setObjectName(QStringLiteral("SubRenoteCfgwnd"));
    m_pHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightLayout->addWidget(m_pHost);
    row->addWidget(left);
    row->addWidget(right, 1);

    m_pTree = new CLoginDeviceTree(left, TREE_MODE_DEVICES);
    leftLayout->addWidget(m_pTree);
    m_pTree->setObjectName(QStringLiteral("treeWnd"));
    m_pTree->setDragAllowed(false);
    connect(m_pTree, &CLoginDeviceTree::sig_disable, this, &CDeviceConfig::slot_disable);
    connect(m_pTree, &CLoginDeviceTree::sig_currentCHNNL, this, &CDeviceConfig::slot_currentCHNNL);
    // Without a devices page host the tree follows no main window.
    if (CDevicesPageHost *host = CDevicesPageHost::Get())
        m_pTree->Follow(host->MainWindow());
}

CDeviceConfig::~CDeviceConfig() = default;

void CDeviceConfig::SetCurrentDevice(int deviceId)
{
    m_pTree->selectDevice(deviceId);
}

// Channel and kind are ignored. A device that is missing or refused leaves the host as it was,
// neither enabled nor disabled.
void CDeviceConfig::slot_currentCHNNL(int deviceId, int, int)
{
    const CDeviceRef device{deviceId};
    if (!device || !mayConfigure(*device.get()))
        return;
    EnableHost(true);
    m_pHost->SetDevice(deviceId);
    m_pHost->ShowConfigWindow(true);
}

void CDeviceConfig::slot_disable()
{
    EnableHost(false);
}

void CDeviceConfig::EnableHost(bool enable)
{
    // The screens are the library's window, which it places by the host's geometry in the host's
    // parent, beside the host: only the parent's state reaches them.
    m_pHostPane->setEnabled(enable);
    m_pHost->setEnabled(enable);
}
