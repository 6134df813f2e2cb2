#pragma once

#include "pages/liveview/CLivePageHost.h"

class FatherTabWidget;

// The live pages' way into the main window: its signals, its message entry and the view reload.
class CMainWindowPageHost : public CLivePageHost
{
public:
    explicit CMainWindowPageHost(FatherTabWidget *window) : m_window(window) {}
    // Pages that outlive the window post nothing more.
    ~CMainWindowPageHost() override;

    QObject *MainWindow() override;
    int PostLogicMsg(Inner_Msg_t *msg) override;
    void updateView() override;

private:
    FatherTabWidget *m_window;
};
