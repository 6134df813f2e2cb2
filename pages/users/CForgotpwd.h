#pragma once

#include "pages/users/PasswordStep.h"
#include "ui_CForgotpwd.h"
#include "widgets/CTitleDialog.h"

// Password recovery of the built-in administrator: the three security questions first, then a
// new password under the password rules. A password that could not be stored is reported and
// the dialog stays open; Cancel or the close button change nothing. GUI thread only.
class CForgotpwd : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CForgotpwd(QWidget *parent = nullptr);
    ~CForgotpwd() override;

    int Grade() const { return m_passwordStep.Grade(); }

private slots:
    void butNext_click();
    void butCancel_click();
    void butOK_click();
    void GradeChanged(const QString &text);

private:
    Ui::CForgotpwdClass form;
    PasswordStep m_passwordStep;
};
