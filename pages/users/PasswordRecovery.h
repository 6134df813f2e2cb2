#pragma once

#include <QString>

// What password recovery decides, without a screen: whether the typed answers match the stored
// ones of "Config.ini" (compared enciphered, exactly as typed), and the reset of the built-in
// administrator's password in the user store.
class PasswordRecovery
{
public:
    enum Answers { RIGHT = 0, EMPTY = 1, WRONG = 2, TOO_LONG = 3 };

    static int CheckAnswers(const QString &configPath, const QString typed[3]);
    static QString AnswersMessage(int result);

    // A StoreResult; STORE_OK when the new password is stored.
    static int Reset(const QString &password);
    static QString ResetFailureMessage(int storeResult);
};
