/*
 * Provides a cloud-account login form whose login button remembers the entries as asked, posts one
 * notification with the account and password to the logic side, and then waits. While it waits,
 * the waiting animation shows over the form and the whole panel is disabled. EndWaiting undoes
 * both and ends the wait; a single-shot timer calls it, then OnResultTimeout, when no one has
 * ended the wait in time. The remembered account and enciphered password live in Config.ini under
 * the panel's own group, read once at construction and written on each login attempt.
 */
#include "pages/devices/CCloudLoginPanel.h"

#include "app/CAppContext.h"
#include "app/ConfigWrite.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "model/UserRights.h"
#include "msg/InnerMsg.h"
#include "pages/devices/CDevicesPageHost.h"
#include "platform/os/OsText.h"
#include "widgets/CInformation.h"
#include "widgets/CWaitingDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

namespace {

// Shared by every panel and read only when a login starts, so SetResultTimeoutMs changes later
// waits only. The default of 60000 ms is one minute.
std::atomic<int> s_resultTimeoutMs{60000};

// The width of an icon label: typed text starts to its right.
constexpr int kIconWidth = 41;

// Rebuilt on each call from the application's data directory, so reads and writes follow its
// current value.
QString ConfigPath()
{
    return CAppContext::GetInstance()->m_strDataDir + QStringLiteral("/Config.ini");
}

} // namespace

CCloudLoginPanel::CCloudLoginPanel(QWidget *parent, const QString &formName, const QString &group, int loginMsgId,
                                   QSize size)
    : QWidget(parent), m_group(group), m_loginMsgId(loginMsgId)
{
    setObjectName(formName);
    resize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("widget"));
    m_form->setMinimumSize(511, 331);
    m_form->setMaximumSize(511, 331);
    m_form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_form);

    // The form uses absolute geometry inside a fixed 511 by 331 widget. place parents each child
    // to that form and sets its name and rectangle.
    auto place = [this](QWidget *w, const char *name, int x, int y, int width, int height) {
        w->setParent(m_form);
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(x, y, width, height);
    };
    m_lineUserName = new QLineEdit;
    place(m_lineUserName, "lineUserName", 130, 10, 241, 41);
    QFont font = m_lineUserName->font();
    font.setPointSize(12);
    m_lineUserName->setFont(font);
    m_labUserName = new QLabel;
    // The icon label covers the left 41 pixels of its line edit, with the same x, y and height. It
    // is raised below so it paints above the edit, and the edit's text margin of kIconWidth keeps
    // typed text clear of it.
    place(m_labUserName, "labUserName", 130, 10, 41, 41);
    m_linePassword = new QLineEdit;
    place(m_linePassword, "linePassword", 130, 60, 241, 41);
    m_linePassword->setEchoMode(QLineEdit::Password);
    m_linePassword->setDragEnabled(false);
    m_labPassword = new QLabel;
    place(m_labPassword, "labPassword", 130, 60, 41, 41);
    m_labPassword->raise();
    m_labUserName->raise();
    m_checkRemember = new QCheckBox;
    // One above the other: side by side the second covered the end of the first.
    place(m_checkRemember, "checkRemember", 130, 115, 241, 31);
    m_checkAutoLogin = new QCheckBox;
    place(m_checkAutoLogin, "checkAutoLogin", 130, 150, 241, 31);
    m_butLogin = new QPushButton;
    place(m_butLogin, "butLogin", 150, 210, 211, 51);

    m_pWaiting = new CWaitingDialog(m_form);
    m_pWaiting->setGeometry(200, 130, 80, 80);
    // Shown only while a login waits: it lies over the remember boxes, and its skin paints its box.
    m_pWaiting->hide();
    m_linePassword->setTextMargins(kIconWidth, 0, 0, 0);
    m_lineUserName->setTextMargins(kIconWidth, 0, 0, 0);

    CAppContext *ctx = CAppContext::GetInstance();
    // Style 1 picks frame 0 of the four-frame icon strip, and any other style picks frame 3.
    const int frame = ctx->m_nStyle == 1 ? 0 : 3;
    m_labUserName->setPixmap(
        CAppContext::GetStripPixmap(ctx->m_strResourceDir + QStringLiteral("/TabImages/UserName.png"), 4, frame));
    m_labPassword->setPixmap(
        CAppContext::GetStripPixmap(ctx->m_strResourceDir + QStringLiteral("/TabImages/Password.png"), 4, frame));
    m_checkRemember->setText(Tr("Device.Remember Username"));
    m_checkAutoLogin->setText(Tr("Device.Remember Password"));
    LoadRemembered();
    m_butLogin->setText(Tr("Login.Login"));

    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    // The guard drops a timeout that arrives after the wait has already ended. EndWaiting runs
    // first, so the panel is enabled and the animation hidden by the time OnResultTimeout is
    // called.
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (!isWaiting())
            return;
        EndWaiting();
        OnResultTimeout();
    });
    connect(m_butLogin, &QPushButton::clicked, this, &CCloudLoginPanel::btnLoginclicked);
}

CCloudLoginPanel::~CCloudLoginPanel() = default;

void CCloudLoginPanel::SetResultTimeoutMs(int ms)
{
    s_resultTimeoutMs = ms;
}

// The waiting state is the animation's own running state, with no separate flag, so stopping
// m_pWaiting is what ends the wait.
bool CCloudLoginPanel::isWaiting() const
{
    return m_pWaiting->isAnimated();
}

void CCloudLoginPanel::ShowInformation(const QString &text)
{
    CInformation box;
    box.setModal(true);
    box.setText(text);
    box.exec();
}

void CCloudLoginPanel::LoadRemembered()
{
    QSettings ini(ConfigPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(m_group);
    // A missing key reads as 0, so a group never stored starts with both boxes unchecked and both
    // fields empty.
    if (ini.value(QStringLiteral("IsRememberUser")).toInt() != 0) {
        m_checkRemember->setChecked(true);
        m_lineUserName->setText(ini.value(QStringLiteral("StrRememberUser")).toString());
    }
    if (ini.value(QStringLiteral("IsRememberPass")).toInt() != 0) {
        m_checkAutoLogin->setChecked(true);
        // Kept enciphered; a value that does not decipher (one kept in clear) restores nothing.
        QString password;
        // The same group name is passed here as to Encipher in StoreRemembered.
        if (UserRights::Decipher(ini.value(QStringLiteral("StrRememberPass")).toString(), m_group, &password))
            m_linePassword->setText(password);
    }
    ini.endGroup();
}

// Only what the operator asked to keep is kept, and the password never in clear.
QString CCloudLoginPanel::StoreRemembered()
{
    const auto key = [this](const char *name) { return m_group + QLatin1Char('/') + QLatin1String(name); };
    const bool user = m_checkRemember->isChecked();
    const bool password = m_checkAutoLogin->isChecked();
    // All changes go into one list that a single ConfigWrite::Write call applies. Reason turns the
    // outcome into text, which btnLoginclicked treats as success when it is empty. Example: with
    // the account remembered and the password not, the result is IsRememberUser=1, StrRememberUser
    // set to the name, IsRememberPass=0 and StrRememberPass removed.
    ConfigWrite::Changes changes{ConfigWrite::Set(key("IsRememberUser"), user ? 1 : 0)};
    if (user)
        changes << ConfigWrite::Set(key("StrRememberUser"), m_lineUserName->text());
    else
        changes << ConfigWrite::Remove(key("StrRememberUser"));
    const QString stored = password ? UserRights::Encipher(m_linePassword->text(), m_group) : QString();
    // If the password box is checked but enciphering gives an empty string, the password is stored
    // as not remembered and no password value is kept.
    changes << ConfigWrite::Set(key("IsRememberPass"), password && !stored.isEmpty() ? 1 : 0);
    if (password && !stored.isEmpty())
        changes << ConfigWrite::Set(key("StrRememberPass"), stored);
    else
        changes << ConfigWrite::Remove(key("StrRememberPass"));
    return ConfigWrite::Reason(ConfigWrite::Write(ConfigPath(), changes));
}

void CCloudLoginPanel::btnLoginclicked()
{
    // Both checks run before anything is stored, so an empty entry changes no setting and posts
    // nothing.
    if (m_lineUserName->text().isEmpty()) {
        ShowInformation(Tr("Account cannot be empty, please enter"));
        return;
    }
    if (m_linePassword->text().isEmpty()) {
        ShowInformation(Tr("Password cannot be empty, please enter"));
        return;
    }
    // What could not be remembered is told; the login goes on.
    const QString refusal = StoreRemembered();
    if (!refusal.isEmpty())
        ShowInformation(Tr("Device.The login could not be remembered:") + QLatin1Char('\n') + refusal);
    m_pWaiting->setShowWhenStopped(true);
    m_pWaiting->start();
    m_pWaiting->show();
    m_pWaiting->raise();
    // Disabling the whole panel keeps a second click from posting another login while this one
    // waits.
    setEnabled(false);

    Inner_Msg_t msg;
    msg.msgId = m_loginMsgId;
    msg.kind = MSG_KIND_NOTIFY;
    const QByteArray user = m_lineUserName->text().toUtf8();
    const QByteArray password = m_linePassword->text().toUtf8();
    // Cut to the area, always ending with a zero and never inside a character.
    CopyBounded(msg.text[0], sizeof msg.text[0], user.constData(), size_t(user.size()));
    CopyBounded(msg.text[1], sizeof msg.text[1], password.constData(), size_t(password.size()));
    // Without a host nothing is posted, but the timer still starts, so the wait then ends by
    // timeout.
    CDevicesPageHost *host = CDevicesPageHost::Get();
    if (host)
        host->PostLogicMsg(&msg);
    m_timeout->start(s_resultTimeoutMs.load());
}

void CCloudLoginPanel::EndWaiting()
{
    // Stopping the timer first keeps a timeout from firing after the wait has ended. Each step
    // that follows undoes one made in btnLoginclicked.
    m_timeout->stop();
    m_pWaiting->stop();
    m_pWaiting->setShowWhenStopped(false);
    m_pWaiting->hide();
    setEnabled(true);
}
