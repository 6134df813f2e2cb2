// The system settings dialog; the restart it may ask for is the main menu's (FatherTabWidgetMenu.cpp).
#include "mainwindow/FatherTabWidget.h"

#include "app/CInitLanguage.h"
#include "mainwindow/CRefusalLog.h"
#include "model/UserRights.h"
#include "pages/settings/CSystemConfig.h"

void FatherTabWidget::OpenSystemConfig()
{
    if (!CRefusalLog::Allow(UserRights::SystemConfig,
                            CInitLanguage::GetInstance()->translate(QStringLiteral("Main.System Config"))))
        return;
    CSystemConfig dialog;
    dialog.resize(800, 600);
    dialog.setModal(true);
    connect(&dialog, &CSystemConfig::sig_EventDialogVisibility, this, &FatherTabWidget::UpdateEventDialogVisible);
    connect(&dialog, &CSystemConfig::sig_RestartApplication, this, &FatherTabWidget::RestartApplication);
    dialog.exec();
}
