/*
 * A lock screen without a close button that gives way only to the logged-in user's password.
 * Escape is swallowed and any close is ignored until m_unlocked is set. OK compares the typed text
 * with the user's stored password once it is deciphered, and it either unlocks and closes or shows
 * why it refused.
 */
#include "mainwindow/CLockDialog.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/UserRights.h"
#include "model/XMLUserInfo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CLockDialog::CLockDialog(QWidget *parent) : CTitleDialog(parent, true)
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    // The controls are built by hand in a plain QDialog, which then goes into the title dialog's
    // contentLayout.
    auto *content = new QDialog;
    content->resize(340, 180);
    auto *outer = new QHBoxLayout(content);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_form.centralWidget = new QWidget(content);
    m_form.centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // Its controls sit at fixed places: the layout must not squeeze it below them.
    m_form.centralWidget->setMinimumSize(300, 130);
    outer->addWidget(m_form.centralWidget);

    auto *row = new QWidget(m_form.centralWidget);
    row->setObjectName(QStringLiteral("layoutWidget"));
    row->setGeometry(30, 40, 271, 22);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout"));
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_form.labPassword = new QLabel(row);
    m_form.labPassword->setObjectName(QStringLiteral("labPassword"));
    m_form.linePassword = new QLineEdit(row);
    m_form.linePassword->setObjectName(QStringLiteral("linePassword"));
    m_form.linePassword->setEchoMode(QLineEdit::Password);
    rowLayout->addWidget(m_form.labPassword);
    rowLayout->addWidget(m_form.linePassword);

    // Starts empty; only the OK handler writes into it.
    m_form.labError = new QLabel(m_form.centralWidget);
    m_form.labError->setObjectName(QStringLiteral("labError"));
    m_form.labError->setGeometry(60, 70, 201, 20);
    m_form.labError->setStyleSheet(QStringLiteral("color:red;"));
    m_form.labError->setAlignment(Qt::AlignCenter);

    m_form.btnOk = new QPushButton(QStringLiteral("OK"), m_form.centralWidget);
    m_form.btnOk->setObjectName(QStringLiteral("btnOk"));
    m_form.btnOk->setGeometry(220, 100, 75, 23);
    m_form.btnOk->setFixedSize(75, 23);

    // With no close button, the OK handler is the only way out.
    setCloseVisible(false);
    contentLayout->addWidget(content);
    setTitle(language->translate(QStringLiteral("Main.Lock Screen")));
    m_form.labPassword->setText(language->translate(QStringLiteral("Main.Input password to unlock:")));
    connect(m_form.btnOk, &QPushButton::clicked, this, &CLockDialog::slo_btnOk_click);
}

CLockDialog::~CLockDialog() = default;

// False when deciphering fails or the stored password is empty, so an account without a password
// never unlocks here. Otherwise the comparison is exact and case-sensitive.
bool CLockDialog::PasswordMatches(const QString &user, const QString &typed)
{
    // Deciphered into a bounded, terminated text: a stored value of any length cannot overrun.
    QString stored;
    if (!UserRights::Decipher(XMLUserInfo::GetUserPassword(user), user, &stored) || stored.isEmpty())
        return false;
    return typed == stored;
}

void CLockDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Escape; dropping the key keeps the screen locked.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CLockDialog::closeEvent(QCloseEvent *event)
{
    // Every close before the unlock is ignored, the window system's included.
    if (!m_unlocked) {
        event->ignore();
        return;
    }
    CTitleDialog::closeEvent(event);
}

void CLockDialog::slo_btnOk_click()
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    const QString typed = m_form.linePassword->text();
    // Empty input never reaches the comparison. m_unlocked is set before close() so that
    // closeEvent lets the close through.
    if (!typed.isEmpty() && PasswordMatches(CAppContext::GetInstance()->m_strUserName, typed)) {
        m_unlocked = true;
        close();
        return;
    }
    // Empty input and a wrong password get different messages.
    m_form.labError->setText(language->translate(typed.isEmpty() ? QStringLiteral("Main.Please input password!")
                                                                 : QStringLiteral("Main.Invalid Password!")));
    // The next try is typed at once: into the field, over the refused text.
    m_form.linePassword->setFocus(Qt::OtherFocusReason);
    m_form.linePassword->selectAll();
}
