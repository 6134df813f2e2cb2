#pragma once

#include "ui_CHintDialog.h"
#include "widgets/CTitleDialog.h"

class CAppContext;
class QPropertyAnimation;
class QTimer;
class QVBoxLayout;

// The toast: slides up into the bottom-right corner of the primary screen, rests, fades out and
// destroys itself. Created with new and never kept; the cursor over it holds it fully shown.
// Content types: 0 text, 1 a written file's path with a button opening its folder, 2 a warning
// with a "No longer remind" button (sig_hintbutton_click). GUI thread only.
class CHintDialog : public CTitleDialog
{
    Q_OBJECT
public:
    // How long a toast rests, when it closes, how long it fades and slides; one place that tests
    // shorten.
    struct Times
    {
        int stayMs = 5000;
        int closeMs = 6000;
        int fadeMs = 1000;
        int slideMs = 1000;
    };
    static void SetTimes(const Times &times);
    static Times CurrentTimes();

    explicit CHintDialog(QWidget *parent = nullptr);
    ~CHintDialog() override;

    void setContent(const QString &text, int type);
    void showHint();

    // The part of a path before its last "/" or "\", whichever comes later; the whole text without one.
    static QString FolderOfPath(const QString &path);

signals:
    void sig_hintbutton_click();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void myStay();
    void myClose();
    void filebutton_click();

private:
    void startTimers();

    Ui::CHintDialogClass form;
    CAppContext *context = nullptr;
    QTimer *stayTimer = nullptr;
    QTimer *closeTimer = nullptr;
    QPropertyAnimation *fadeAnimation = nullptr;
    QPropertyAnimation *slideAnimation = nullptr;
    QVBoxLayout *rowLayout = nullptr;
    QString folder;
};
