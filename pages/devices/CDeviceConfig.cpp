#include "pages/devices/CDeviceConfig.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "engine/CDeviceRef.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CSubRemoteCfg.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum { ROLE_DEVICE = Qt::UserRole, CONNECT_CLOUD = 3, CONNECT_VENNEL = 9 };

// The rule of the configuration screens: a device they can reach and may change.
bool mayConfigure(const DEVICE_INFO &device)
{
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
    m_pTree = new QTreeWidget(left);
    m_pTree->setObjectName(QStringLiteral("treeWnd"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setDragEnabled(false);
    leftLayout->addWidget(m_pTree);
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("widget_2"));
    auto *rightLayout = new QVBoxLayout(right);
    m_pHost = new CSubRemoteCfg(right);
    m_pHost->setObjectName(QStringLiteral("SubRenoteCfgwnd"));
    m_pHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightLayout->addWidget(m_pHost);
    row->addWidget(left);
    row->addWidget(right, 1);

    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            slot_currentCHNNL(item->data(0, ROLE_DEVICE).toInt(), 0, 0);
        else
            slot_disable();
    });
    if (CDevicesPageHost *host = CDevicesPageHost::Get())
        if (QObject *window = host->MainWindow()) {
            connect(window, SIGNAL(sig_LoginDevice(long)), this, SLOT(RefreshTree()));
            connect(window, SIGNAL(sig_LogoutDevice(long, long)), this, SLOT(RefreshTree()));
            connect(window, SIGNAL(sig_DelDevice(long, long)), this, SLOT(RefreshTree()));
        }
    RefreshTree();
}

CDeviceConfig::~CDeviceConfig() = default;

void CDeviceConfig::RefreshTree()
{
    const int current = m_pTree->currentItem() ? m_pTree->currentItem()->data(0, ROLE_DEVICE).toInt() : 0;
    const QSignalBlocker quiet(m_pTree);
    m_pTree->clear();
    CDataCenter *center = CDataCenter::GetInstance();
    for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
        if (d->loginHandle != 0) {
            auto *item = new QTreeWidgetItem(m_pTree, {QString::fromUtf8(FieldText(d->DevName))});
            item->setData(0, ROLE_DEVICE, d->ID);
            if (d->ID == current)
                m_pTree->setCurrentItem(item);
        }
        d->Release();
    }
}

void CDeviceConfig::SetCurrentDevice(int deviceId)
{
    RefreshTree();
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        if (m_pTree->topLevelItem(i)->data(0, ROLE_DEVICE).toInt() == deviceId) {
            if (m_pTree->currentItem() != m_pTree->topLevelItem(i))
                m_pTree->setCurrentItem(m_pTree->topLevelItem(i));
            return;
        }
}

void CDeviceConfig::slot_currentCHNNL(int deviceId, int, int)
{
    const CDeviceRef device{deviceId};
    if (!device || !mayConfigure(*device.get()))
        return;
    m_pHost->setEnabled(true);
    m_pHost->SetDevice(deviceId);
    m_pHost->ShowConfigWindow(true);
}

void CDeviceConfig::slot_disable()
{
    m_pHost->setEnabled(false);
}
