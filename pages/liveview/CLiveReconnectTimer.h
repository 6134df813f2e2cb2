#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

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

public slots:
    void Tick();

private:
    const int m_page;
    std::function<void(int, const QString &)> m_showMessage;
    QTimer m_timer;
};
