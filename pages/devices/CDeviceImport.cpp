/*
 * Builds the two-tab import dialog, hands its button clicks to accept or reject, and lets the
 * caller read the entered values afterwards. Tab 0 takes a local XML file path and tab 1 a user
 * name and password. GetTabIndex tells the caller which tab the operator left open, and so which
 * getters apply. The dialog itself imports nothing.
 */
#include "pages/devices/CDeviceImport.h"

#include "app/Tr.h"
#include "widgets/CFileLineEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Makes a label with translated text and fixed geometry; `right` aligns the text to the edge next
// to its field.
QLabel *caption(const char *name, const char *key, QWidget *parent, const QRect &place, bool right)
{
    auto *label = new QLabel(Tr(key), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    if (right)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

CDeviceImport::CDeviceImport(QWidget *parent) : CTitleDialog(parent, true)
{
    // Built without a parent and reparented when added to contentLayout; every child uses absolute
    // geometry inside its fixed 419 x 208 area.
    auto *inner = new QDialog(nullptr, Qt::WindowFlags());
    inner->setObjectName(QStringLiteral("CDeviceImportClass"));
    inner->setFixedSize(419, 208);
    m_pTabs = new QTabWidget(inner);
    m_pTabs->setObjectName(QStringLiteral("tabDeviceImport"));
    m_pTabs->setGeometry(20, 10, 381, 161);
    auto *local = new QWidget;
    local->setObjectName(QStringLiteral("Local"));
    auto *p2p = new QWidget;
    p2p->setObjectName(QStringLiteral("P2P"));
    m_pTabs->addTab(local, Tr("Device.Local"));
    m_pTabs->addTab(p2p, Tr("Device.P2P"));
    caption("labLocalPath", "Device.Local Path:", local, QRect(20, 60, 71, 21), false);
    m_pPath = new CFileLineEdit(local);
    m_pPath->setObjectName(QStringLiteral("lineLocalPath"));
    m_pPath->setGeometry(100, 50, 261, 28);
    // The path field is set up to browse for XML files.
    m_pPath->fileType = CFileLineEdit::XML_FILE;
    m_pPath->openBinFile = true;
    caption("labUserName", "Device.User Name:", p2p, QRect(20, 35, 71, 20), true);
    m_pUser = new QLineEdit(p2p);
    m_pUser->setObjectName(QStringLiteral("lineUserName"));
    m_pUser->setGeometry(100, 29, 221, 28);
    caption("labPassword", "Device.Password:", p2p, QRect(20, 80, 71, 20), true);
    m_pPassword = new QLineEdit(p2p);
    m_pPassword->setObjectName(QStringLiteral("linePassword"));
    m_pPassword->setGeometry(100, 70, 221, 28);
    // Masked, so the typed password is not shown on screen.
    m_pPassword->setEchoMode(QLineEdit::Password);
    auto *import = new QPushButton(Tr("Device.Import"), inner);
    import->setObjectName(QStringLiteral("btnImport"));
    import->setGeometry(230, 180, 75, 23);
    auto *cancel = new QPushButton(Tr("Device.Cancel"), inner);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(320, 180, 75, 23);
    contentLayout->addWidget(inner);
    setTitle(Tr("Device.Device Import"));
    // Opens on the local-file tab, index 0.
    m_pTabs->setCurrentIndex(0);
    connect(import, &QPushButton::clicked, this, &CDeviceImport::btnImport_click);
    connect(cancel, &QPushButton::clicked, this, &CDeviceImport::btnCancel_click);
}

CDeviceImport::~CDeviceImport() = default;

QString CDeviceImport::GetLocalPath() const
{
    return m_pPath->text();
}

int CDeviceImport::GetTabIndex() const
{
    return m_pTabs->currentIndex();
}

QString CDeviceImport::GetUserName() const
{
    return m_pUser->text();
}

QString CDeviceImport::GetPassword() const
{
    return m_pPassword->text();
}

void CDeviceImport::btnImport_click()
{
    // Closes with an accepted result; the caller then reads the getters.
    accept();
}

void CDeviceImport::btnCancel_click()
{
    reject();
}
