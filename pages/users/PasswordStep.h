#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QObject;

// The new-password fields of the first-run and recovery screens: one character validator on
// both edits, the strength meter and the two tip labels under the "Login." rules.
class PasswordStep
{
public:
    struct Widgets
    {
        QLineEdit *password;
        QLineEdit *confirm;
        QLabel *grades[3];
        QLabel *passwordTip;
        QLabel *confirmTip;
    };

    void SetUp(QObject *owner, const Widgets &widgets);
    // Recomputes the grade and the boxes from the password field's text.
    void GradeChanged(const QString &text);
    int Grade() const { return m_nGrade; }
    // The rules for the built-in administrator's password; a failure shows its tip.
    bool Passes();

private:
    Widgets m_widgets{};
    int m_nGrade = 0;
};
