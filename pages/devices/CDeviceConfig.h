#pragma once

#include <QWidget>

class CLoginDeviceTree;
class CSubRemoteCfg;

// The Device CFG page: the tree of logged-in devices on the left (groups and devices, no channels),
// the configuration host on the right. A device chosen in the tree is configured; a group chosen,
// or the chosen device logging out, disables the host and the screens placed beside it.
class CDeviceConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CDeviceConfig(QWidget *parent = nullptr);
    ~CDeviceConfig() override;

    void SetCurrentDevice(int deviceId);
    CSubRemoteCfg *host() const { return m_pHost; }
    CLoginDeviceTree *tree() const { return m_pTree; }

public slots:
    void slot_currentCHNNL(int deviceId, int channel, int kind);
    void slot_disable();

private:
    // Turns the host on or off together with the configuration screens.
    void EnableHost(bool enable);

    CLoginDeviceTree *m_pTree;
    CSubRemoteCfg *m_pHost;
    // The host's parent: the screens' window is placed in it by the host's geometry.
    QWidget *m_pHostPane;
};
