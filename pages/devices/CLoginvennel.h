#pragma once

#include "pages/devices/CCloudLoginPanel.h"

// The VennP2P account's login panel ("Vennel" tab of the device list): its login, and the place
// where every result of the account is shown (sign-up, password retrieval, device changes).
class CLoginvennel : public CCloudLoginPanel
{
    Q_OBJECT
public:
    explicit CLoginvennel(QWidget *parent = nullptr);

    QPushButton *registerButton() const { return m_butInitialization; }
    QPushButton *forgetButton() const { return m_butForget; }

signals:
    void sig_code();
    void sig_updataTable();

private slots:
    void slot_VennResult(int type, int error);
    void btnInitclicked();
    void btnForgrtclicked();

protected:
    void OnResultTimeout() override;

private:
    QPushButton *m_butInitialization = nullptr;
    QPushButton *m_butForget = nullptr;
};
