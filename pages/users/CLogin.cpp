/*
 * The login dialog puts its designer form inside a frameless, translucent window that is painted
 * with a background picture and dragged with the left mouse button. It fills the name, password
 * and check boxes from the saved login settings and hands each attempt to UserLogin. exec() first
 * tries a saved automatic login without showing the dialog, and runs modally when that is off or
 * fails. An admitted login writes the settings, hides the dialog, admits the stored user and
 * accepts.
 */
#include "pages/users/CLogin.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "model/UserRights.h"
#include "pages/users/CForgotpwd.h"
#include "pages/users/LoginSettings.h"
#include "pages/users/LoginText.h"
#include "pages/users/UserLogin.h"
#include "widgets/CDialogSeam.h"
#include "widgets/InformationBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

CLogin::CLogin(QWidget *parent, StoresReadInPart *readInPart) : QDialog(parent), m_readInPart(readInPart)
{
    const CAppContext *context = CAppContext::GetInstance();
    auto *inner = new QWidget;
    form.setupUi(inner);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(inner);

    if (context->m_nStyle == 2)
        form.butclose->move(710, 20);
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/loginsheet.qss"), context->m_strResourceDir));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    form.checkRemember->setText(LoginText("Login.Remember Password"));
    form.checkAutoLogin->setText(LoginText("Login.Auto Login"));
    form.butLogin->setText(LoginText("Login.Login"));
    form.butForget->setText(LoginText("Login.Forget Password"));

    // Typed text starts right of the icon that lies over the edit's left end.
    form.linePassword->setTextMargins(form.labUserName->width(), 0, 0, 0);
    form.lineUserName->setTextMargins(form.labPassword->width(), 0, 0, 0);
    // Style 1 takes index 0 of each icon strip for both labels, and every other style takes index
    // 3.
    const int frame = context->m_nStyle == 1 ? 0 : 3;
    form.labUserName->setPixmap(
        CAppContext::GetStripPixmap(context->m_strResourceDir + QStringLiteral("/TabImages/UserName.png"), 4, frame));
    form.labPassword->setPixmap(
        CAppContext::GetStripPixmap(context->m_strResourceDir + QStringLiteral("/TabImages/Password.png"), 4, frame));
    form.butForget->hide();

    const LoginSettings settings = LoginSettings::Read(LoginSettings::ConfigPath());
    form.lineUserName->setText(settings.user);
    // The textChanged connection is made only at the end of the constructor, so this call sets the
    // forget button for the saved name.
    lineUserName_Changed(form.lineUserName->text());
    // The saved password is filled only when remembering was saved, while automatic login is
    // restored on its own.
    if (settings.remember) {
        form.checkRemember->setChecked(true);
        form.linePassword->setText(settings.password);
    }
    if (settings.autoLogin)
        form.checkAutoLogin->setChecked(true);

    // With the frameless flags, only what paintEvent draws of the background picture shows. When
    // the picture fails to load, the dialog keeps the form's size.
    setAttribute(Qt::WA_TranslucentBackground);
    m_pixBackground.load(context->m_strResourceDir + QStringLiteral("/TabImages/bg.png"));
    if (!m_pixBackground.isNull())
        resize(m_pixBackground.size());

    form.labImageCode->hide();
    form.lineImageCode->hide();
    form.lineImageCode->setPlaceholderText(LoginText("Login.Enter image code"));
    // Checkable, so each click toggles btnSee_click between plain and masked echo.
    form.btnSee->setCheckable(true);

    connect(form.btnSee, &QPushButton::clicked, this, &CLogin::btnSee_click);
    connect(form.butclose, &QPushButton::clicked, this, &CLogin::butclose_click);
    connect(form.checkAutoLogin, &QCheckBox::clicked, this, &CLogin::autologin_click);
    connect(form.checkRemember, &QCheckBox::clicked, this, &CLogin::remember_click);
    connect(form.butForget, &QPushButton::clicked, this, &CLogin::butForget_click);
    connect(form.butLogin, &QPushButton::clicked, this, &CLogin::butLogin_click);
    connect(form.lineUserName, &QLineEdit::textChanged, this, &CLogin::lineUserName_Changed);
}

CLogin::~CLogin() = default;

int CLogin::exec()
{
    // A failed attempt sets m_bLoginFailed and has already shown its message before the modal run
    // starts. A success returns 1 without the dialog ever appearing.
    if (form.checkAutoLogin->isChecked()) {
        butLogin_click();
        if (!m_bLoginFailed)
            return 1;
    }
    return CDialogSeam::exec(this);
}

void CLogin::btnSee_click()
{
    form.linePassword->setEchoMode(form.btnSee->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void CLogin::butclose_click()
{
    reject();
}

void CLogin::butForget_click()
{
    CForgotpwd recovery;
    // The recovery dialog runs modally at a fixed 541 by 377, and its result is ignored.
    recovery.resize(541, 377);
    recovery.exec();
}

void CLogin::autologin_click()
{
    // Together with remember_click this keeps one rule for the operator's clicks: automatic login
    // is never ticked without remember.
    if (form.checkAutoLogin->isChecked())
        form.checkRemember->setChecked(true);
}

void CLogin::remember_click()
{
    if (!form.checkRemember->isChecked())
        form.checkAutoLogin->setChecked(false);
}

void CLogin::butLogin_click()
{
    const QString name = form.lineUserName->text();
    const QString password = form.linePassword->text();
    QString keptAs;
    const int result = UserLogin::Check(name, password, &keptAs);
    // Any result but ADMITTED keeps the dialog open for another try.
    if (result != UserLogin::ADMITTED) {
        m_bLoginFailed = true;
        InformationBox::Show(UserLogin::Message(result, keptAs));
        return;
    }

    LoginSettings settings;
    settings.user = name;
    settings.password = password;
    settings.remember = form.checkRemember->isChecked();
    settings.autoLogin = form.checkAutoLogin->isChecked();
    QString refusal;
    // The login stands; only what it was to remember is lost, and the operator is told why, on the
    // login still shown.
    if (!settings.WriteAfterLogin(LoginSettings::ConfigPath(), &refusal))
        InformationBox::Show(LoginText("Login.The login could not be remembered:") + QLatin1Char('\n') + refusal);
    // Hidden before AdmitStored so the dialog is off the screen while the user is admitted, and
    // before accept() ends exec.
    hide();
    UserLogin::AdmitStored(name, settings.autoLogin, m_readInPart);
    accept();
}

void CLogin::slot_HTTPS_Resp(int, QByteArray)
{
}

void CLogin::slot_HTTPS_error()
{
    form.butLogin->setEnabled(true);
}

void CLogin::lineUserName_Changed(const QString &text)
{
    // Runs on each keystroke, so the button appears only while the name is one UserRights takes
    // for the administrator.
    form.butForget->setVisible(UserRights::IsAdmin(text));
}

void CLogin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bPressed = true;
    // Keeps the press point relative to the window, so the window follows the cursor during the
    // drag.
    m_ptPress = event->pos();
}

void CLogin::mouseReleaseEvent(QMouseEvent *)
{
    m_bPressed = false;
}

void CLogin::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bPressed)
        move(event->globalPos() - m_ptPress);
}

void CLogin::leaveEvent(QEvent *)
{
    // Leaving the window ends a drag as a release would.
    m_bPressed = false;
}

void CLogin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A picture that failed to load draws nothing.
    painter.drawPixmap(0, 0, m_pixBackground);
}
