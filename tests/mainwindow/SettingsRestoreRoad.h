#pragma once
// The settings dialog's restore as the operator makes it in the main window: the dialog opened by the
// title strip's settings icon, its restore button clicked, the backup chosen.

#include "WindowFixture.h"
#include "pages/settings/CSystemConfig.h"
#include "pages/settings/SettingsFixture.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"

#include <QPushButton>
#include <QtTest>

// What the operator saw of the restore.
struct RestoreSeen
{
    QStringList toasts;      // the dialog's toasts, taken before it goes
    bool stayedOpen = false; // the dialog stayed open (the restore was refused); then it is cancelled
};

// The answer for the settings dialog's run: shows it, clicks Restore, waits for the restore's end,
// takes its toasts and cancels the dialog when it stayed open. Queue it before the backup's path.
inline CDialogSeam::Answer RestoreInSettings(RestoreSeen *seen, int waitMs = 60000)
{
    return [seen, waitMs](QDialog *dialog) {
        auto *settings = qobject_cast<CSystemConfig *>(dialog);
        if (!settings)
            return 0;
        settings->show();
        QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnRestore")), Qt::LeftButton);
        if (!QTest::qWaitFor([settings] { return !settings->IsRestoring(); }, waitMs))
            qWarning("the restore did not end");
        seen->toasts = SettingsFixture::TakeToasts();
        seen->stayedOpen = settings->isVisible();
        if (seen->stayedOpen)
            QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        return 0;
    };
}

// The program's copy in the test's tree, beside its data folder, which a second start runs; the
// toasts kept up until the test has read them.
inline bool CopyProgramBesideTheData(QString *program)
{
    *program = WindowTree() + QStringLiteral("/bin/Korvel VMS");
    QFile::remove(*program);
    CHintDialog::Times times;
    times.stayMs = times.closeMs = 600000;
    CHintDialog::SetTimes(times);
    return QFile::copy(QStringLiteral(KORVEL_TREE "/bin/Korvel VMS"), *program)
        && QFile::setPermissions(*program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
