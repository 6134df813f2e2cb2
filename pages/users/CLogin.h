#pragma once

#include "ui_CLogin.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QVBoxLayout;
class StoresReadInPart;

// The login dialog between start-up and the main window. exec() first tries the automatic login
// when "Login/AutoLogin" asks for it, without showing itself; otherwise, or when that failed, it
// runs modally (through CDialogSeam). 1 means the user was admitted: the context holds the user's
// rights and the data center is loaded (its stores read in part registered with `readInPart`, the
// start's registry). The decisions are UserLogin's. GUI thread only.
class CLogin : public QDialog
{
    Q_OBJECT
public:
    explicit CLogin(QWidget *parent = nullptr, StoresReadInPart *readInPart = nullptr);
    ~CLogin() override;

    int exec() override;
    bool LoginFailed() const { return m_bLoginFailed; }

private slots:
    void btnSee_click();
    void butclose_click();
    void butForget_click();
    void autologin_click();
    void remember_click();
    void butLogin_click();
    void slot_HTTPS_Resp(int type, QByteArray bytearray);
    void slot_HTTPS_error();
    void lineUserName_Changed(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::CLoginClass form;
    QPoint m_ptPress;
    bool m_bPressed = false;
    bool m_bLoginFailed = false;
    QPixmap m_pixBackground;
    QVBoxLayout *m_layout = nullptr;
    StoresReadInPart *m_readInPart = nullptr;
};
