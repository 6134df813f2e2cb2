#pragma once

#include "platform/configure/ConfigureApi.h"

#include <QWidget>
#include <atomic>

class FrameWindow;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The one configuration screen: device information, channel names, a preview area, relogin and
// firmware upgrade, each served through the program's callbacks.
class CConfigureScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CConfigureScreen(QWidget *parent);
    ~CConfigureScreen() override;

    void SetCallbacks(ConfigureGetCallback get, ConfigureSetCallback set, void *user);
    void SetDevice(int connectType, const QString &address);
    // Reads the login block and the channel names again.
    void Refresh();
    // May come from any thread.
    void SetUpgradePos(int position, int total);

    QTableWidget *names() const { return m_pNames; }
    QLabel *status() const { return m_pStatus; }
    FrameWindow *preview() const { return m_pPreview; }

public slots:
    void SaveNames();
    void TogglePreview(bool open);
    // Closes an open preview through the program, which frees the stream.
    void ClosePreview();
    void Relogin();
    void Upgrade();

private slots:
    void ShowUpgradePos();

private:
    int Get(int command, int channel, void *buffer);
    int Set(int command, int channel, void *buffer, intptr_t fifth);

    ConfigureGetCallback m_get = nullptr;
    ConfigureSetCallback m_set = nullptr;
    void *m_user = nullptr;
    QLabel *m_pDevice, *m_pChannels, *m_pStatus;
    QTableWidget *m_pNames;
    FrameWindow *m_pPreview;
    QPushButton *m_pPreviewButton;
    QLineEdit *m_pFirmware;
    QProgressBar *m_pProgress;
    std::atomic<int> m_upgradePos{0};
    std::atomic<int> m_upgradeTotal{0};
};
