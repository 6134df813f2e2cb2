#pragma once

#include "widgets/CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Locks the program until the logged-in user types their own password again. No close button,
// Escape and closes are ignored; it closes itself only on the right password. Wrong ones are not
// logged and not limited; after one the focus is back in the field, its text selected for the next
// try. GUI thread only.
class CLockDialog : public CTitleDialog
{
    Q_OBJECT
public:
    // The form's controls, named as the form names them.
    struct Form
    {
        QWidget *centralWidget = nullptr;
        QLabel *labPassword = nullptr;
        QLineEdit *linePassword = nullptr;
        QLabel *labError = nullptr;
        QPushButton *btnOk = nullptr;
    };

    explicit CLockDialog(QWidget *parent = nullptr);
    ~CLockDialog() override;

    const Form &form() const { return m_form; }

    // Whether `typed` is the stored password of `user`; a stored value that does not decipher
    // admits nothing.
    static bool PasswordMatches(const QString &user, const QString &typed);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A close asked from outside (the window system, Alt+F4) is ignored until it is unlocked.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void slo_btnOk_click();

private:
    Form m_form;
    bool m_unlocked = false;
};
