#pragma once

#include "mainwindow/CClient.h"

#include <QObject>

// The external record program as the main window drives it: its client, and the commands of the
// record plan page, each sent only in a state of CAppContext's that takes it. A child of the window;
// GUI thread only.
class CRecordProgram : public QObject
{
    Q_OBJECT
public:
    explicit CRecordProgram(QObject *parent);

    CClient &Client() { return m_client; }
    void Start(bool timeRecord);
    void Pause();
    void Resume();
    // The record plan page's requests: 0 and 2 start, 1 pause, 3 quit, 4 restart.
    void Request(int type);

private:
    CClient m_client;
};
