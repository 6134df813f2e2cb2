/*
 * Runs the first-run set-up dialog and then, unless it already admitted the administrator, the
 * login dialog, each modal at a fixed size. Admit's result decides whether the main window opens.
 */
#include "pages/users/StartupLogin.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/StoreDamageReport.h"
#include "app/StoresReadInPart.h"
#include "pages/users/CInitialization.h"
#include "pages/users/CLogin.h"
#include "widgets/InformationBox.h"

bool StartupLogin::Admit(bool firstRun, const QString &windowTitle, StoresReadInPart *readInPart)
{
    const CAppContext *context = CAppContext::GetInstance();
    if (firstRun) {
        CInitialization setup(nullptr, readInPart);
        setup.resize(568, 376);
        // Any exec() result other than 1 means the set-up was dismissed; a requested restart also
        // keeps the main window closed.
        if (setup.exec() != 1 || context->m_bFirstRunRestart)
            return false;
        if (!context->m_bFirstRunLogin)
            return true; // the set-up admitted the administrator
    }
    CLogin login(nullptr, readInPart);
    login.resize(754, 478);
    login.setWindowTitle(windowTitle);
    return login.exec() == 1;
}

void StartupLogin::TellKeptFiles(StoresReadInPart *readInPart)
{
    // Uses the registry's reports when one is passed and otherwise those StoreDamageReport still
    // holds; empty text shows no box.
    const QString kept =
        AppStartup::DamageReportText(readInPart ? readInPart->TakeUntold() : StoreDamageReport::TakeUntold());
    if (!kept.isEmpty())
        InformationBox::Show(kept);
}
