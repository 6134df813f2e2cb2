#pragma once

#include "widgets/CTitleDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The one user name, password and group with which the devices ticked in a LAN search are added.
class CDeviceLogindialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceLogindialog(QWidget *parent = nullptr);
    ~CDeviceLogindialog() override;

    QComboBox *groupCombo() const { return m_pGroup; }
    QLabel *userHint() const { return m_pHint; }

    // Filled by a successful OK.
    QString m_strUser;
    QString m_strPassword;
    int m_nGroupId = 0;

public slots:
    void btnOk_click();
    void btnCancel_click();

private:
    QLineEdit *m_pUser;
    QLineEdit *m_pPassword;
    QComboBox *m_pGroup;
    QLabel *m_pHint;
};
