/*
 * Shows a one-tab dialog that asks where to back up the device list. The browse button fills the
 * path field from a save-file dialog. Back up accepts only when the path is not blank, and the
 * caller reads GetLocalPath after acceptance.
 */
#include "pages/devices/CDeviceExport.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "pages/devices/DeviceDialogParts.h"
#include "widgets/CDialogSeam.h"
#include "widgets/InformationBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CDeviceExport::CDeviceExport(QWidget *parent) : CTitleDialog(parent, true)
{
    // The form has a fixed size, and every child is placed at an absolute geometry inside it.
    auto *inner = new QDialog(nullptr, Qt::WindowFlags());
    inner->setObjectName(QStringLiteral("CDeviceExportClass"));
    inner->setFixedSize(421, 213);
    auto *tabs = new QTabWidget(inner);
    tabs->setObjectName(QStringLiteral("tabDeviceExport"));
    tabs->setGeometry(20, 10, 381, 161);
    auto *local = new QWidget;
    local->setObjectName(QStringLiteral("Local"));
    tabs->addTab(local, Tr("Device.Device Export"));
    auto *caption = new QLabel(Tr("Device.Local Path:"), local);
    caption->setObjectName(QStringLiteral("labLocalPath"));
    caption->setGeometry(20, 60, 71, 21);
    QPushButton *browse = nullptr;
    // PathField hands back the browse button through its out pointer; it must be set before it is
    // connected below.
    m_pPath = DeviceDialogParts::PathField(local, &browse);
    auto *backup = new QPushButton(Tr("Device.Back up"), inner);
    backup->setObjectName(QStringLiteral("btnBackup"));
    backup->setGeometry(220, 180, 75, 23);
    auto *cancel = new QPushButton(Tr("Device.Cancel"), inner);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(320, 180, 75, 23);
    contentLayout->addWidget(inner);
    setTitle(Tr("Device.Device Export"));
    // Return backs up; the browse button comes first in the tab order.
    setDefaultButton(backup);
    connect(browse, &QPushButton::clicked, this, &CDeviceExport::butFile_click);
    connect(cancel, &QPushButton::clicked, this, &CDeviceExport::btnCancel_click);
    connect(backup, &QPushButton::clicked, this, &CDeviceExport::btnBackup_click);
}

CDeviceExport::~CDeviceExport() = default;

QString CDeviceExport::GetLocalPath() const
{
    return m_pPath->text();
}

void CDeviceExport::butFile_click()
{
    // An empty result means the save dialog was cancelled, and whatever was typed in the field
    // stays.
    const QString path =
        CDialogSeam::getSaveFileName(this, Tr("save"), QStringLiteral("device"), Tr("XML Files (*.xml)"));
    if (!path.isEmpty())
        m_pPath->setText(path);
}

void CDeviceExport::btnCancel_click()
{
    reject();
}

// Only the blank test trims. Example: "  a.xml " passes, and GetLocalPath still returns it with
// its spaces.
void CDeviceExport::btnBackup_click()
{
    // Without a path there is nothing to write: the dialog stays for one.
    if (GetLocalPath().trimmed().isEmpty()) {
        InformationBox::Show(Tr("Device.Choose the file to back up to: type its path or press the folder button."));
        m_pPath->setFocus();
        return;
    }
    accept();
}
