#pragma once

#include "SDK/common/QuvoSdk.h"
#include "widgets/CTitleDialog.h"

#include <array>

class QLabel;
class QLineEdit;

// The network settings of a device found by the LAN search: address, mask, gateway and port, with
// the user and password the change is sent with. It only edits the network block; the search
// dialog sends it.
class CDeviceModifyDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum Hint { HINT_NONE, HINT_USER, HINT_IP, HINT_MASK, HINT_GATEWAY, HINT_PORT };

    explicit CDeviceModifyDialog(QWidget *parent = nullptr);
    ~CDeviceModifyDialog() override;

    void SetSearchRecord(const VG_SEARCH_DEVICE_INFO &record);
    void HideHints();
    // Four decimal parts 0 to 255 into four bytes; false (and 0.0.0.0) for anything else.
    static bool ParseIPv4(const QString &text, uint8_t bytes[4]);

    const VG_CONFIG_NET_COMMON &netBlock() const { return m_net; }
    QString userName() const;
    QString password() const;
    QLineEdit *field(int hint) const;
    // The hint shown now, HINT_NONE when none.
    int shownHint() const;
    QString shownHintText() const;

public slots:
    void btnCancel_click();
    void btnOk_click();

private:
    QLabel *HintLabel(int hint) const;
    void ShowHint(int hint, const char *key);

    VG_CONFIG_NET_COMMON m_net;
    QLineEdit *m_pUser, *m_pPassword, *m_pIp, *m_pMask, *m_pGateway, *m_pPort;
    std::array<QLabel *, 6> m_hints{};
};
