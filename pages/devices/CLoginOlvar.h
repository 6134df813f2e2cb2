#pragma once

#include "pages/devices/CCloudLoginPanel.h"

// The OlvarP2P account's login panel ("Olvar Cloud" tab of the device list).
class CLoginOlvar : public CCloudLoginPanel
{
    Q_OBJECT
public:
    explicit CLoginOlvar(QWidget *parent = nullptr);

private slots:
    void slot_OlvarLoginResult(int ok, int code);

protected:
    void OnResultTimeout() override;
};
