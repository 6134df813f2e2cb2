#pragma once

#include "ui_CHintDialog.h"
#include "widgets/CTitleDialog.h"

class CAppContext;
class QPropertyAnimation;
class QTimer;
class QVBoxLayout;

// The toast: slides up into the bottom-right corner of the primary screen, rests, fades out and
// destroys itself. Created with new and never kept; the cursor over it holds it fully shown.
// Toasts shown together stack: each new one above those still shown (in a new column to their left
// when the screen is full), and when one goes the others close the gap. A toast is transient for the
// window it belongs to, the main window when it has no parent (CWindowOwner).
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
    // The toasts now shown, in the order they were shown.
    static QList<CHintDialog *> ShownToasts();

signals:
    void sig_hintbutton_click();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void myStay();
    void myClose();
    void filebutton_click();

private:
    void startTimers();
    // Gives every shown toast, and `entering` (about to show), its place; a toast whose place
    // changed slides there.
    static void Stack(CHintDialog *entering);
    void SlideTo(const QRect &start, const QRect &target);

    Ui::CHintDialogClass form;
    CAppContext *context = nullptr;
    QTimer *stayTimer = nullptr;
    QTimer *closeTimer = nullptr;
    QPropertyAnimation *fadeAnimation = nullptr;
    QPropertyAnimation *slideAnimation = nullptr;
    QVBoxLayout *rowLayout = nullptr;
    QString folder;
    // When it was shown among the toasts; 0 while it is not shown.
    quint64 m_shownOrder = 0;
    // Where it rests (or slides to).
    QRect m_place;
};
