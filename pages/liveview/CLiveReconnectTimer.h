#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// The one-second timer of a live page that reopens windows waiting for their device (the record's
// reopen flag, set by the controller when a connection is lost or by opening a saved view), once
// the device is logged in. It stops when a tick finds no waiting window. A device's login, while
// the timer runs, opens the windows that are ready at once instead of a period later; only the
// ticks count the seconds a window waits. GUI thread only.
class CLiveReconnectTimer : public QObject
{
    Q_OBJECT
public:
    // showMessage(index, text): the page's message in window index.
    CLiveReconnectTimer(int page, std::function<void(int, const QString &)> showMessage, QObject *parent = nullptr);

    void Start();
    bool IsActive() const { return m_timer.isActive(); }

public slots:
    void Tick();
    // A device was logged in (the main window's sig_LoginDevice).
    void DeviceLoggedIn(long devId);

private:
    // One walk over the page's windows; `countWaits`: a tick, which counts the seconds waited.
    void Pass(bool countWaits);

    const int m_page;
    std::function<void(int, const QString &)> m_showMessage;
    QTimer m_timer;
};
