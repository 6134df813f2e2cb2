#pragma once

#include "widgets/CTitleDialog.h"

class CFileLineEdit;
class QLineEdit;
class QTabWidget;

// Asks for a device list file (tab 0) or the cloud account whose devices are to be imported
// (tab 1); the page does the import.
class CDeviceImport : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceImport(QWidget *parent = nullptr);
    ~CDeviceImport() override;

    QString GetLocalPath() const;
    int GetTabIndex() const;
    QString GetUserName() const;
    QString GetPassword() const;
    QTabWidget *tabs() const { return m_pTabs; }

public slots:
    void btnImport_click();
    void btnCancel_click();

private:
    QTabWidget *m_pTabs;
    CFileLineEdit *m_pPath;
    QLineEdit *m_pUser;
    QLineEdit *m_pPassword;
};
