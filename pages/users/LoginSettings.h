#pragma once

#include <QString>

// The remembered login of "Config.ini", group Login: "User", "PW" (enciphered with the user name
// as suffix), "RemeberPW" and "AutoLogin".
struct LoginSettings
{
    QString user;
    QString password; // deciphered; empty unless remembered and readable
    bool remember = false;
    bool autoLogin = false;

    // "Config.ini" of the context's data folder.
    static QString ConfigPath();
    static LoginSettings Read(const QString &configPath);
    // After a successful login. The password is kept only when it is to be remembered or used
    // for the automatic login, and removed otherwise. False when the file was not written (a file
    // the next start would not read is not), with why in `refusal`.
    bool WriteAfterLogin(const QString &configPath, QString *refusal = nullptr) const;
};
