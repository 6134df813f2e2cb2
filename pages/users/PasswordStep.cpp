/*
 * Connects a password edit, a confirmation edit, a three-box strength meter and two tip labels to
 * PasswordRules. SetUp must run first, because the other methods read the widget pointers it
 * stores.
 */
#include "pages/users/PasswordStep.h"

#include "model/UserRights.h"
#include "pages/users/PasswordRules.h"

#include <QLabel>
#include <QLineEdit>

void PasswordStep::SetUp(QObject *owner, const Widgets &widgets)
{
    // Stored before GradeChanged below, which paints through m_widgets.
    m_widgets = widgets;
    // Both edits share one validator, which is owned by owner.
    QValidator *validator = PasswordRules::NewValidator(owner);
    widgets.password->setValidator(validator);
    widgets.confirm->setValidator(validator);
    widgets.passwordTip->hide();
    widgets.confirmTip->hide();
    // Empty text grades 0, so the meter starts with all three boxes unlit.
    GradeChanged(QString());
}

void PasswordStep::GradeChanged(const QString &text)
{
    m_nGrade = PasswordRules::Grade(text);
    PasswordRules::ShowGrade(m_nGrade, m_widgets.grades[0], m_widgets.grades[1], m_widgets.grades[2]);
}

bool PasswordStep::Passes()
{
    // The built-in administrator's name is the owner that the length rule measures against.
    const QString admin = UserRights::AdminName();
    const int rule = PasswordRules::Check(m_widgets.password->text(), m_widgets.confirm->text(), admin);
    if (rule == PasswordRules::PASS)
        return true;
    PasswordRules::ShowTip(rule, PasswordRules::Message(rule, QStringLiteral("Login."), admin), m_widgets.passwordTip,
                           m_widgets.confirmTip);
    return false;
}
