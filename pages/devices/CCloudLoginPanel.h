#pragma once
// What the two cloud-account login panels share: the account and password fields with their
// icons, the two remember boxes kept in "Config.ini", the login button, the busy indicator and the
// wait for the login's result. GUI thread only.
#include <QString>
#include <QWidget>

class CWaitingDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CCloudLoginPanel : public QWidget
{
    Q_OBJECT
public:
    ~CCloudLoginPanel() override;

    QLineEdit *userEdit() const { return m_lineUserName; }
    QLineEdit *passwordEdit() const { return m_linePassword; }
    QCheckBox *rememberUser() const { return m_checkRemember; }
    QCheckBox *rememberPassword() const { return m_checkAutoLogin; }
    QPushButton *loginButton() const { return m_butLogin; }
    CWaitingDialog *waiting() const { return m_pWaiting; }
    bool isWaiting() const;

    // How long a login waits for its result before it is reported failed (tests shorten it).
    static void SetResultTimeoutMs(int ms);

signals:
    void sig_LoginSuccess();

protected:
    // `group` is the panel's "Config.ini" group; `loginMsgId` the message a login posts.
    CCloudLoginPanel(QWidget *parent, const QString &formName, const QString &group, int loginMsgId, QSize size);

    QWidget *form() const { return m_form; }
    // Back to idle: busy indicator stopped, panel enabled.
    void EndWaiting();
    // No result came in time.
    virtual void OnResultTimeout() = 0;
    static void ShowInformation(const QString &text);

private slots:
    void btnLoginclicked();

private:
    void LoadRemembered();
    // Why the remember boxes' choice could not be kept in "Config.ini"; empty when it was.
    QString StoreRemembered();

    const QString m_group;
    const int m_loginMsgId;
    QWidget *m_form = nullptr;
    QLineEdit *m_lineUserName = nullptr;
    QLineEdit *m_linePassword = nullptr;
    QLabel *m_labUserName = nullptr;
    QLabel *m_labPassword = nullptr;
    QCheckBox *m_checkRemember = nullptr;
    QCheckBox *m_checkAutoLogin = nullptr;
    QPushButton *m_butLogin = nullptr;
    CWaitingDialog *m_pWaiting = nullptr;
    QTimer *m_timeout = nullptr;
};
