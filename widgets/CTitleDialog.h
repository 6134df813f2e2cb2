#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QToolButton>

#include "widgets/CWindowDrag.h"

class QPushButton;
class QVBoxLayout;

// Base of every pop-up dialog: a frameless tool window with its own 27-px title bar (caption and
// close button), dragged by its top 50 pixels, styled by "/dialogsheet.qss" of the skin.
// Subclasses put one container with their form into contentLayout.
//
// It stays a tool window, transient for the window it belongs to (CWindowOwner): a window manager
// keeps it above that window. Shown for the first time without a place, it is centred on that
// window.
//
// Closing (close button, slot_Closewindow, slot_Close) only hides the dialog: closeEvent does not
// reject, so a running exec() returns the result last set and no finished() is emitted.
// exec() goes through CDialogSeam so that tests can answer modal runs.
//
// Escape in the form goes to this dialog, not to a QDialog that holds the form: that one would
// hide itself and leave an empty frame (a frame without close button locks the program).
//
// Return in a form held by a QDialog presses the form's default button as QDialog does in a dialog of
// its own: Qt keeps the default of such a form with this window and loses it once a button has had
// the focus. The default is the one set with setDefaultButton, else the first shown push button in
// the tab order; a push button with the focus presses itself. Return in a table or list of the
// form presses nothing. GUI thread only.
class CTitleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTitleDialog(QWidget *parent = nullptr, bool translucent = true);
    ~CTitleDialog() override;

    void setTitle(const QString &text);
    void setTitleLeft();
    void setCloseVisible(bool visible);
    // The button Return in the form presses while the focus is on no push button.
    void setDefaultButton(QPushButton *button);

    int exec() override;
    void setVisible(bool visible) override;

public slots:
    virtual void slot_Closewindow();
    void slot_Close();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QVBoxLayout *contentLayout = nullptr;

private:
    // The button Return presses now: the one set, or the first shown push button in the tab order.
    QPushButton *defaultButton() const;
    // Makes that button the one default push button of the form, unless a push button has the focus.
    void keepDefaultButton();

    QPointer<QPushButton> m_defaultButton;
    // Whether a QDialog inside holds the form.
    bool m_formDialog = false;
    // Presses above 50 px (title bar and the top of the content) start a drag.
    CWindowDrag m_drag;
    // Held by value and destroyed in reverse order (button, label, bar), before the QDialog base.
    QFrame m_titleBar;
    QLabel m_labTitle;
    QToolButton m_btnClose;
    QVBoxLayout *m_dialogLayout = nullptr;
};
