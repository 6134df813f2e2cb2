#include "mainwindow/CMainWindowPageHost.h"

#include "mainwindow/FatherTabWidget.h"
#include "pages/liveview/CLiveViewWidget.h"

CMainWindowPageHost::~CMainWindowPageHost()
{
    if (CLiveViewWidget::PageHost() == this)
        CLiveViewWidget::SetPageHost(nullptr);
}

QObject *CMainWindowPageHost::MainWindow()
{
    return m_window;
}

int CMainWindowPageHost::PostLogicMsg(Inner_Msg_t *msg)
{
    return m_window->PostLogicMsg(msg);
}

void CMainWindowPageHost::updateView()
{
    m_window->updateView();
}
