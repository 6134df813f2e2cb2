#pragma once

#include <QString>

class QLabel;
class QObject;
class QValidator;

// What the first-run set-up, password recovery and the users page share when a new password is
// typed: the characters the fields take, the strength grade and its three boxes, and the rules a
// password must pass before it is stored, in order. The widgets only show what these say.
class PasswordRules
{
public:
    enum Rule {
        PASS = 0,
        EMPTY = 1,      // the password is empty
        TOO_SHORT = 2,  // fewer than 8 characters
        NO_CONFIRM = 3, // the confirmation is empty
        NOT_SAME = 4,   // password and confirmation differ
        ONE_KIND = 5,   // fewer than two kinds of character
        TOO_LONG = 6,   // with its owner's name as suffix it could not be read back
    };

    // How many of digit, lower-case, upper-case and other occur (Latin-1 bytes up to a zero).
    static int Grade(const QString &text);
    // Box 1, 2 or 3 of the meter for a grade: 1 from grade 1, 2 from grade 2, 3 only at grade 4.
    static bool BoxLit(int grade, int box);
    static QString BoxStyle(bool lit);
    static void ShowGrade(int grade, QLabel *box1, QLabel *box2, QLabel *box3);

    // The first rule that fails, or PASS. `owner` is the name the password is stored under.
    static int Check(const QString &password, const QString &confirm, const QString &owner);
    // The translated message of a failed rule; `context` is "Login." or "User.".
    static QString Message(int rule, const QString &context, const QString &owner);
    // Rules 1, 2 and the length speak under the password, the others under the confirmation.
    static bool ShownUnderPassword(int rule);
    // The tip labels of the first-run and recovery screens after a failed rule.
    static void ShowTip(int rule, const QString &message, QLabel *passwordTip, QLabel *confirmTip);

    // Letters, digits and 29 punctuation characters; no space, backslash, brackets or non-ASCII.
    static QString CharacterPattern();
    static QValidator *NewValidator(QObject *parent);
};
