#include "pages/users/StartupLogin.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/StoreDamageReport.h"
#include "pages/users/CInitialization.h"
#include "pages/users/CLogin.h"
#include "widgets/InformationBox.h"

bool StartupLogin::Admit(bool firstRun, const QString &windowTitle)
{
    const CAppContext *context = CAppContext::GetInstance();
    if (firstRun) {
        CInitialization setup;
        setup.resize(568, 376);
        if (setup.exec() != 1 || context->m_bFirstRunRestart)
            return false;
        if (!context->m_bFirstRunLogin)
            return true; // the set-up admitted the administrator
    }
    CLogin login;
    login.resize(754, 478);
    login.setWindowTitle(windowTitle);
    return login.exec() == 1;
}

void StartupLogin::TellKeptFiles()
{
    const QString kept = AppStartup::DamageReportText(StoreDamageReport::TakeUntold());
    if (!kept.isEmpty())
        InformationBox::Show(kept);
}
