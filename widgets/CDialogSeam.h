#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// The one road of every modal run and file dialog of the program, so that tests can answer them.
//
// Program side: CTitleDialog::exec() comes here, and pages ask for files and folders through
// getOpenFileName / getSaveFileName / getExistingDirectory instead of QFileDialog.
// Outside a test nothing changes: the dialog runs its own event loop, the file dialog is shown.
//
// Test side: while a CDialogSeam::Scope lives, nothing is shown. Each modal run takes the next
// queued answer (answerResult, answerButton, answerWith), each file dialog the next queued path
// (answerPath); every run is recorded in shown(). A run with no answer queued is recorded as not
// answered and returns 0 (a modal) or an empty path (cancelled), so a test never hangs on a box.
//
// GUI thread only, like the dialogs themselves; the state is static and takes no lock.
class CDialogSeam
{
public:
    enum Kind { Modal, OpenFile, SaveFile, Folder };

    // One modal run or file dialog as the operator would have seen it.
    struct Shown
    {
        Kind kind = Modal;
        QString className;       // modal: the dialog's class, e.g. "CInformation"
        QString title;           // modal: the title-bar caption ("labtitle"); file dialog: the caption
        QString text;            // modal: the text of the label "labtext", when the dialog has one
        QStringList buttons;     // modal: object names of the push buttons the dialog shows
        QStringList buttonTexts; // modal: their texts, same order
        QString directory;       // file dialog: the starting folder or file
        QString filter;          // file dialog: the name filter
        bool answered = false;
        int result = 0; // modal: what exec() returned
        QString path;   // file dialog: what the call returned
    };

    // An answer may look at and act on the dialog (fill fields, click buttons); it returns the
    // value that exec() is to return.
    using Answer = std::function<int(QDialog *)>;

    // Program side.
    static int exec(QDialog *dialog);
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory = QString(),
                                   const QString &filter = QString());
    // When the filter names one suffix ("XML Files (*.xml)") and the chosen file's name has no dot,
    // the suffix is added, as the dialog itself adds it before it asks about overwriting; a name with
    // a suffix of its own ("list.bak") is kept as typed. A queued answer gets the same rule.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory = QString(),
                                   const QString &filter = QString());
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory = QString());

    // Test side.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };
    static bool intercepting();
    // The next modal run returns `result` without touching the dialog.
    static void answerResult(int result);
    // The next modal run clicks the button of that object name (it must be shown in the dialog;
    // "close" is the title-bar button) and returns the result the dialog's own slots leave behind.
    static void answerButton(const QString &objectName);
    static void answerWith(Answer answer);
    // The next file dialog returns `path`; an empty path is the operator's Cancel.
    static void answerPath(const QString &path);
    static QList<Shown> shown();
    static QList<Shown> takeShown();
    // Answers queued but not yet taken, modal and file answers together.
    static int pendingAnswers();

private:
    // The next queued path; for a save dialog with `suffix` added as the dialog adds it.
    static QString fileAnswer(Kind kind, const QString &caption, const QString &directory, const QString &filter,
                              const QString &suffix = QString());
};
