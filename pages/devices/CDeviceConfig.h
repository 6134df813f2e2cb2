#pragma once

#include <QWidget>

class CSubRemoteCfg;
class QTreeWidget;

// The Device CFG page: the logged-in devices on the left, the configuration host on the right.
class CDeviceConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CDeviceConfig(QWidget *parent = nullptr);
    ~CDeviceConfig() override;

    void SetCurrentDevice(int deviceId);
    CSubRemoteCfg *host() const { return m_pHost; }
    QTreeWidget *tree() const { return m_pTree; }

public slots:
    void slot_currentCHNNL(int deviceId, int channel, int kind);
    void slot_disable();
    // Lists the logged-in devices again.
    void RefreshTree();

private:
    QTreeWidget *m_pTree;
    CSubRemoteCfg *m_pHost;
};
