#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;
class QWindow;

// Keeps a pop-up, dialog or toast of the program in the window manager's care above the window it
// belongs to, its owner: the window is transient for its owner, so that the window manager stacks
// it above the owner in every state of the owner (maximised, full screen, focused).
//
// The owner is the parent's window (the main window while that one is hidden and the main window
// shown); for a window without a parent, a modal one belongs to the active window of the program (the
// one it blocks), any other to the main window.
//
// A window manager links a window to its owner when it maps the window, and only to an owner it
// already manages: under X a window shown while its owner is still hidden (not modal) is shown once
// the owner is. Each time a window opens it is centred on its owner where the window system has the
// owner (Qt may not know where the window manager put it), also when the code had put it
// somewhere itself, before its native window is mapped, so that the window manager maps it where Qt
// believes it is; once mapped it is told its place again, because a window manager that reparents it
// can leave Qt believing it sits at the screen's corner, and then its drop-down lists and the drops on
// it land elsewhere. Toasts and anchored windows keep the place the program gives them.
//
// Each window class calls Prepare from its setVisible. The state of one window lives in a small
// child object of that window. GUI thread only.
class CWindowOwner : public QObject
{
    Q_OBJECT
public:
    // Window: centred on its owner when it opens. Toast: stacks itself and closes on its own.
    // Anchored: stands by something on the screen (the alarm bell at the screen's corner, a map
    // spot's pop-up by the spot) and keeps the place it is given or dragged to.
    enum Kind { Window, Toast, Anchored };

    // The main window: the top-level window that carries the main window's broadcasts; null when
    // there is none.
    static QWidget *MainWindow();
    // The window `window` belongs to; null when it has none.
    static QWidget *OwnerOf(const QWidget *window);
    // The window's kind (a window is of kind Window until told otherwise). A toast never owns another
    // window: it closes on its own.
    static void Keep(QWidget *window, Kind kind);
    static bool IsToast(const QWidget *window);
    // Called by setVisible(visible) before it acts. False: `window` is not to be shown now (it shows
    // once its owner does).
    static bool Prepare(QWidget *window, bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CWindowOwner(QWidget *window, Kind kind);
    static CWindowOwner *Of(const QWidget *window);
    bool PrepareShow();
    void Place(const QWidget *owner);

    QWidget *m_window;
    Kind m_kind;
    // The owner whose showing shows this window too.
    QPointer<QWidget> m_waitingFor;
    // The native window whose first exposure after a show checks the place.
    QPointer<QWindow> m_native;
    bool m_checkPlace = false;
    // Where the program last put the window.
    QPoint m_place;
};
