/*
 * Scores a password by how many kinds of character it holds, turns that score into three lit or
 * unlit meter boxes, and runs the rules a new password must pass, stopping at the first that
 * fails. Check returns a Rule, Message turns it into translated text, and ShowTip places that text
 * under the password or the confirmation field. The character pattern and its validator limit what
 * the fields accept while typing.
 */
#include "pages/users/PasswordRules.h"

#include "app/CInitLanguage.h"
#include "model/UserRights.h"

#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
const int kMinLength = 8;
}

int PasswordRules::Grade(const QString &text)
{
    bool digit = false, lower = false, upper = false, other = false;
    // Stops at the first zero byte, so characters after an embedded NUL are not counted.
    for (const char c : text.toLatin1()) {
        if (c == 0)
            break;
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        else
            other = true;
    }
    // Each kind counts once however often it occurs: "abc123" grades 2 and "aB3!" grades 4.
    return int(digit) + int(lower) + int(upper) + int(other);
}

bool PasswordRules::BoxLit(int grade, int box)
{
    switch (box) {
    case 1: return grade >= 1;
    case 2: return grade >= 2;
    // Box 3 needs all four kinds, so grade 3 lights only boxes 1 and 2.
    case 3: return grade >= 4;
    default: return false;
    }
}

QString PasswordRules::BoxStyle(bool lit)
{
    // rgb(): Qt 5 refuses rgba() without its alpha value and would leave the box unpainted.
    return lit ? QStringLiteral("background-color:rgb(237,70,2);") : QStringLiteral("background-color:rgb(20,25,30);");
}

void PasswordRules::ShowGrade(int grade, QLabel *box1, QLabel *box2, QLabel *box3)
{
    box1->setStyleSheet(BoxStyle(BoxLit(grade, 1)));
    box2->setStyleSheet(BoxStyle(BoxLit(grade, 2)));
    box3->setStyleSheet(BoxStyle(BoxLit(grade, 3)));
}

// Rules are tried in the enum's order and the first failure is returned: "abc" is TOO_SHORT even
// with no confirmation, and "abcdefgh" confirmed the same is ONE_KIND.
int PasswordRules::Check(const QString &password, const QString &confirm, const QString &owner)
{
    if (password.isEmpty())
        return EMPTY;
    if (password.size() < kMinLength)
        return TOO_SHORT;
    if (confirm.isEmpty())
        return NO_CONFIRM;
    if (password != confirm)
        return NOT_SAME;
    if (Grade(password) < 2)
        return ONE_KIND;
    // The login deciphers the stored form through a fixed area; a longer one could never log in.
    if (!UserRights::FitsReadable(password, owner))
        return TOO_LONG;
    return PASS;
}

QString PasswordRules::Message(int rule, const QString &context, const QString &owner)
{
    static const char *const kKeys[] = {
        "",
        "Password should not be empty!",
        "Password should not be less than 8 characters!",
        "Please confirm password!",
        "Password is noy same!",
        "Please enter a min of two different types of character!",
        "Password should not be more than %1 characters!",
    };
    // The rule indexes kKeys directly, so PASS and values outside the enum get an empty string
    // instead of reading beyond the table.
    if (rule <= PASS || rule > TOO_LONG)
        return QString();
    // The context prefix picks the translation set of the calling screen.
    const QString text = CInitLanguage::GetInstance()->translate(context + QLatin1String(kKeys[rule]));
    // Only the length message carries %1, which is filled with the byte limit for this owner.
    return rule == TOO_LONG ? text.arg(UserRights::MaxReadableBytes(owner)) : text;
}

bool PasswordRules::ShownUnderPassword(int rule)
{
    return rule == EMPTY || rule == TOO_SHORT || rule == TOO_LONG;
}

void PasswordRules::ShowTip(int rule, const QString &message, QLabel *passwordTip, QLabel *confirmTip)
{
    if (ShownUnderPassword(rule)) {
        passwordTip->setText(message);
        passwordTip->show();
    } else {
        confirmTip->setText(message);
        confirmTip->show();
        // Only the confirmation's tip stays visible for these rules, even if the password tip
        // showed an earlier failure.
        passwordTip->hide();
    }
}

QString PasswordRules::CharacterPattern()
{
    // The hyphen is escaped so that it is a literal character and not a range, and the trailing *
    // also accepts an empty field.
    return QStringLiteral("[a-zA-Z0-9\\-`=;',./~!@#$%^&*()_+|{}:\"<>?]*");
}

QValidator *PasswordRules::NewValidator(QObject *parent)
{
    // The parent owns the validator, so one result can be shared by several edits.
    return new QRegularExpressionValidator(QRegularExpression(CharacterPattern()), parent);
}
