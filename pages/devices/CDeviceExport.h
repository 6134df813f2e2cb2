#pragma once

#include "widgets/CTitleDialog.h"

class QLineEdit;

// Asks where the device list is to be exported; the page writes the file.
class CDeviceExport : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceExport(QWidget *parent = nullptr);
    ~CDeviceExport() override;

    QString GetLocalPath() const;

public slots:
    void butFile_click();
    void btnCancel_click();
    void btnBackup_click();

private:
    QLineEdit *m_pPath;
};
