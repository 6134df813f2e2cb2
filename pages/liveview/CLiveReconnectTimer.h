#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class CPlayWndInfo;

// The one-second timer of a live page that reopens windows waiting for their device (the record's
// reopen flag, set by the controller when a connection is lost or by opening a saved view), once
// the device is logged in. It stops when a tick finds no waiting window. GUI thread only.
class CLiveReconnectTimer : public QObject
{
    Q_OBJECT
public:
    // showMessage(index, text): the page's message in window index.
    CLiveReconnectTimer(int page, std::function<void(int, const QString &)> showMessage, QObject *parent = nullptr);

    void Start();
    bool IsActive() const { return m_timer.isActive(); }

    // A device has just logged in: its waiting windows open now rather than at the next tick.
    void DeviceLoggedIn(int devId);

public slots:
    void Tick();

private:
    // Opens waiting window `index` of a logged-in device unless its channel is open or opening.
    void Reopen(int index, CPlayWndInfo *wnd);

    const int m_page;
    std::function<void(int, const QString &)> m_showMessage;
    QTimer m_timer;
};
