// The system settings dialog; the restart it may ask for is the main menu's (FatherTabWidgetMenu.cpp).
#include "mainwindow/FatherTabWidget.h"

#include "pages/settings/CSystemConfig.h"

void FatherTabWidget::OpenSystemConfig()
{
    CSystemConfig dialog;
    dialog.resize(800, 600);
    dialog.setModal(true);
    connect(&dialog, &CSystemConfig::sig_EventDialogVisibility, this, &FatherTabWidget::UpdateEventDialogVisible);
    connect(&dialog, &CSystemConfig::sig_RestartApplication, this, &FatherTabWidget::RestartApplication);
    dialog.exec();
}
