// The system settings dialog and the restart it may ask for.
#include "mainwindow/FatherTabWidget.h"

#include "app/CInitLanguage.h"
#include "pages/settings/CSystemConfig.h"
#include "widgets/InformationBox.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
bool StartDetached(const QString &program)
{
    return QProcess::startDetached(program, QStringList());
}

FatherTabWidget::RestartLauncher g_restartLauncher = &StartDetached;
} // namespace

void FatherTabWidget::SetRestartLauncher(RestartLauncher launcher)
{
    g_restartLauncher = launcher ? launcher : &StartDetached;
}

void FatherTabWidget::OpenSystemConfig()
{
    CSystemConfig dialog;
    dialog.resize(800, 600);
    dialog.setModal(true);
    connect(&dialog, &CSystemConfig::sig_EventDialogVisibility, this, &FatherTabWidget::UpdateEventDialogVisible);
    connect(&dialog, &CSystemConfig::sig_RestartApplication, this, &FatherTabWidget::RestartApplication);
    dialog.exec();
}

void FatherTabWidget::RestartApplication()
{
    const QString question = CInitLanguage::GetInstance()->translate(QStringLiteral("Main.Are you restarting?"));
    if (InformationBox::Ask(question) != 1)
        return;
    hide();
    QCoreApplication::exit(0);
    g_restartLauncher(QCoreApplication::applicationFilePath());
}
