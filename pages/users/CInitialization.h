#pragma once

#include "pages/users/PasswordStep.h"
#include "ui_CInitialization.h"
#include "widgets/CTitleDialog.h"

class StoresReadInPart;

// The first-run set-up: a password for the built-in administrator (step 1), then three security
// questions with their answers (step 2). Finish writes the stores and "Config.ini" through
// FirstRunSetup and ends with 1; Cancel or the close button end with 0 and write nothing.
// A Finish whose writes failed says so and stays open. GUI thread only.
class CInitialization : public CTitleDialog
{
    Q_OBJECT
public:
    // `readInPart`: the start's registry, for an automatic login's load of the stores.
    explicit CInitialization(QWidget *parent = nullptr, StoresReadInPart *readInPart = nullptr);
    ~CInitialization() override;

    int Grade() const { return m_passwordStep.Grade(); }
    // The program's folder, where the sound folders are looked for; tests point it elsewhere.
    void SetProgramDir(const QString &dir) { m_strProgramDir = dir; }

private slots:
    void butNext_click();
    void butCancel_click();
    void butFinsh_click();
    void GradeChanged(const QString &text);

private:
    Ui::CInitializationClass form;
    PasswordStep m_passwordStep;
    QString m_strProgramDir;
    StoresReadInPart *m_readInPart = nullptr;
};
