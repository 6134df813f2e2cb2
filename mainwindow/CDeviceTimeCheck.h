#pragma once

#include <QObject>

class CLogicBus;
class QDateTime;

// The devices' clocks: at the configured day and minute every logged-in device is sent the time
// through the bus. A child of the main window, asked by its 60 s timer. GUI thread only.
class CDeviceTimeCheck : public QObject
{
    Q_OBJECT
public:
    CDeviceTimeCheck(QObject *parent, CLogicBus *bus);

    // Posts the time synchronisation to every logged-in device when `now` falls in the configured
    // day and minute.
    void Check(const QDateTime &now);

private:
    CLogicBus *m_pBus;
};
