#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class StoresReadInPart;

// What the first-run set-up writes and decides, without a screen: the built-in administrator's
// role and user in fresh stores, a fresh "data.xml", and in "Config.ini" the security questions,
// the enciphered answers, the storage folders and alarm sounds, and "Login/First" = "false".
//
// "Login/First" turns "false" only when everything else was written: a set-up whose writes
// failed leaves the installation to run the set-up again rather than without an administrator.
class FirstRunSetup
{
public:
    struct Input
    {
        QString password;
        QString questions[3]; // the texts as shown, already translated
        QString answers[3];
        bool autoLogin = false;
    };

    // The keys of question list 1, 2 or 3, in their order.
    static QStringList QuestionKeys(int list);

    // The first answer (0 to 2) that is empty, or -1.
    static int FirstEmptyAnswer(const Input &input);
    // The first answer (0 to 2) whose enciphered form would not fit, or -1.
    static int FirstLongAnswer(const Input &input);
    static QString AnswerTooLongMessage();

    // The folder of the alarm sounds for a language, from the program's folder; empty when absent.
    static QString SoundFolder(const QString &programDir, const QString &language);
    // The ten "Alarm/..." keys with their values, in the order written.
    static QList<QPair<QString, QString>> AlarmSounds(const QString &programDir, const QString &language);

    // Writes everything into the context's data folder. Returns the names of the files that could
    // not be written, empty on success; why "Config.ini" was not written goes to `why`.
    static QStringList Apply(const Input &input, const QString &programDir, QString *why = nullptr);
    static QString FailureMessage(const QStringList &files, const QString &why = QString());

    // After Apply succeeded: the context reads "Config.ini" again and learns what comes next; with
    // automatic login the built-in administrator is admitted with every right (UserLogin::Admit,
    // with the start's registry `readInPart`).
    static void Complete(bool autoLogin, StoresReadInPart *readInPart = nullptr);
};
