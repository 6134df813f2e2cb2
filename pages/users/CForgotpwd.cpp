/*
 * Builds the password recovery dialog inside CTitleDialog's content area. It takes its texts from
 * LoginText and the stored questions from the INI file at LoginSettings::ConfigPath(). The dialog
 * opens on stacked page 1, the questions. butNext_click checks the typed answers through
 * PasswordRecovery, and only a RIGHT result switches to page 0, where the new password is entered.
 * butOK_click lets PasswordStep validate the password, then stores it with
 * PasswordRecovery::Reset, and accepts only on STORE_OK. PasswordStep keeps the two password
 * fields, the three grade labels and the two error labels it receives in SetUp.
 */
#include "pages/users/CForgotpwd.h"

#include "app/CAppContext.h"
#include "model/StoreResult.h"
#include "pages/users/LoginSettings.h"
#include "pages/users/LoginText.h"
#include "pages/users/PasswordRecovery.h"
#include "widgets/InformationBox.h"

#include <QPixmap>
#include <QSettings>

CForgotpwd::CForgotpwd(QWidget *parent) : CTitleDialog(parent, true)
{
    // The host is created without a parent. Adding it to contentLayout reparents it, so the dialog
    // owns it.
    auto *host = new QDialog;
    form.setupUi(host);
    contentLayout->addWidget(host);

    setTitle(LoginText("Login.Password Reset"));
    form.labIcon->setPixmap(
        QPixmap(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/TabImages/Information.png")));
    form.labTitle->setText(LoginText("Login.Please set qirnu password at fiest installation!"));
    form.labTitle2->setText(LoginText("Login.Please answer these security questions!"));

    m_passwordStep.SetUp(this,
                         {form.linePassword,
                          form.lineConfirm,
                          {form.labGrade1, form.labGrade2, form.labGrade3},
                          form.labError1,
                          form.labError2});
    form.labPassword->setText(LoginText("Login.Password"));
    form.labSrtength->setText(LoginText("Login.Password Strengrh"));
    form.labConfirm->setText(LoginText("Login.Comfirm Password"));
    form.btnOk->setText(LoginText("Login.OK"));
    form.labQuestion1->setText(LoginText("Login.Question 1"));
    form.labQuestion2->setText(LoginText("Login.Question 2"));
    form.labQuestion3->setText(LoginText("Login.Question 3"));
    for (QLabel *answer : {form.labAnswer1, form.labAnswer2, form.labAnswer3})
        answer->setText(LoginText("Login.Answer"));
    form.btnNext->setText(LoginText("Login.Next"));
    form.butCancel->setText(LoginText("Login.Cancel"));

    // The questions as the set-up stored them, in the language of that day.
    QSettings ini(LoginSettings::ConfigPath(), QSettings::IniFormat);
    // Reading the file as UTF-8 keeps non-Latin question texts intact.
    ini.setIniCodec("UTF-8");
    form.labQuestion11->setText(ini.value(QStringLiteral("Login/Question1")).toString());
    form.labQuestion22->setText(ini.value(QStringLiteral("Login/Question2")).toString());
    form.labQuestion33->setText(ini.value(QStringLiteral("Login/Question3")).toString());

    // Recovery begins on the questions page. The password page stays out of reach until the
    // answers are accepted.
    form.stackedWidget->setCurrentIndex(1);

    // Every edit of the password is regraded, so the strength labels follow the typing.
    connect(form.linePassword, &QLineEdit::textChanged, this, &CForgotpwd::GradeChanged);
    connect(form.btnNext, &QPushButton::clicked, this, &CForgotpwd::butNext_click);
    connect(form.butCancel, &QPushButton::clicked, this, &CForgotpwd::butCancel_click);
    connect(form.btnOk, &QPushButton::clicked, this, &CForgotpwd::butOK_click);
}

CForgotpwd::~CForgotpwd() = default;

void CForgotpwd::GradeChanged(const QString &text)
{
    m_passwordStep.GradeChanged(text);
}

void CForgotpwd::butNext_click()
{
    const QString typed[3] = {form.lineAnswer1->text(), form.lineAnswer2->text(), form.lineAnswer3->text()};
    // The three answers are passed in on-screen order and checked against the same file the
    // questions were read from.
    const int result = PasswordRecovery::CheckAnswers(LoginSettings::ConfigPath(), typed);
    if (result == PasswordRecovery::RIGHT)
        form.stackedWidget->setCurrentIndex(0);
    else
        form.labError->setText(PasswordRecovery::AnswersMessage(result));
}

void CForgotpwd::butCancel_click()
{
    close();
}

void CForgotpwd::butOK_click()
{
    // When PasswordStep refuses the password, nothing is stored and the dialog stays open.
    if (!m_passwordStep.Passes())
        return;
    const int stored = PasswordRecovery::Reset(form.linePassword->text());
    // Any result other than STORE_OK is shown in a box, and the dialog stays open for another try.
    if (stored != STORE_OK) {
        InformationBox::Show(PasswordRecovery::ResetFailureMessage(stored));
        return;
    }
    accept();
}
