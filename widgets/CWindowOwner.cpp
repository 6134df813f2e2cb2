#include "widgets/CWindowOwner.h"

#include "app/CBroadcasts.h"
#include "widgets/CNativePlace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
// A window another can stay above: shown, of the program's own, neither a menu nor a tip.
bool CanOwn(const QWidget *candidate, const QWidget *window)
{
    if (!candidate || candidate == window || !candidate->isWindow() || !candidate->isVisible()
        || CWindowOwner::IsToast(candidate))
        return false;
    const Qt::WindowType type = candidate->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}
} // namespace

CWindowOwner::CWindowOwner(QWidget *window, Kind kind) : QObject(window), m_window(window), m_kind(kind)
{
    setObjectName(QStringLiteral("windowOwner"));
    window->installEventFilter(this);
}

CWindowOwner *CWindowOwner::Of(const QWidget *window)
{
    return window ? window->findChild<CWindowOwner *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *CWindowOwner::MainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (CBroadcasts::Of(w))
            return w;
    return nullptr;
}

QWidget *CWindowOwner::OwnerOf(const QWidget *window)
{
    QWidget *main = MainWindow();
    if (QWidget *parent = window->parentWidget()) {
        // A parent's window that is hidden (a closed dialog's toast) may never show again: the main
        // window owns the window then, so that it shows.
        QWidget *own = parent->window();
        return own->isVisible() || !CanOwn(main, window) ? own : main;
    }
    QWidget *active = QApplication::activeWindow();
    if (window->windowModality() != Qt::NonModal && CanOwn(active, window))
        return active;
    if (CanOwn(main, window))
        return main;
    return CanOwn(active, window) ? active : nullptr;
}

void CWindowOwner::Keep(QWidget *window, Kind kind)
{
    if (CWindowOwner *keeper = Of(window))
        keeper->m_kind = kind;
    else
        new CWindowOwner(window, kind);
}

bool CWindowOwner::IsToast(const QWidget *window)
{
    const CWindowOwner *keeper = Of(window);
    return keeper && keeper->m_kind == Toast;
}

bool CWindowOwner::Prepare(QWidget *window, bool visible)
{
    // A widget inside another (the busy indicator in a page) is no window of its own.
    if (!window->isWindow())
        return true;
    CWindowOwner *keeper = Of(window);
    if (!keeper)
        keeper = new CWindowOwner(window, Window);
    if (!visible) {
        if (keeper->m_waitingFor)
            keeper->m_waitingFor->removeEventFilter(keeper);
        keeper->m_waitingFor = nullptr;
        return true;
    }
    return window->isVisible() || keeper->PrepareShow();
}

bool CWindowOwner::PrepareShow()
{
    QWidget *owner = OwnerOf(m_window);
    // Only a window manager needs the owner first (X's; the screenless platforms of tests have none).
    if (owner && !owner->isVisible() && m_window->windowModality() == Qt::NonModal
        && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (m_waitingFor != owner) {
            if (m_waitingFor)
                m_waitingFor->removeEventFilter(this);
            m_waitingFor = owner;
            owner->installEventFilter(this);
        }
        return false;
    }
    if (m_kind == Window)
        Place(owner);
    // The native window is made at its place now, transient for the owner's (a window made before
    // its owner had one, as a video surface makes it, has no owner yet).
    m_window->winId();
    QWindow *native = m_window->windowHandle();
    if (owner && owner->windowHandle() && native)
        native->setTransientParent(owner->windowHandle());
    if (m_native != native) {
        if (m_native)
            m_native->removeEventFilter(this);
        m_native = native;
        if (native)
            native->installEventFilter(this);
    }
    m_place = m_window->pos();
    m_checkPlace = true;
    return true;
}

void CWindowOwner::Place(const QWidget *owner)
{
    // The size it shows at, as show() would make it.
    if (!m_window->testAttribute(Qt::WA_Resized)) {
        m_window->adjustSize();
        m_window->setAttribute(Qt::WA_Resized, false);
    }
    // Where the owner really stands: Qt may not know where the window manager put it.
    const QRect ownerFrame = owner ? CNativePlace::FrameGeometry(owner) : QRect();
    QScreen *screen = nullptr;
    if (owner)
        screen = QGuiApplication::screenAt(ownerFrame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = owner && owner->isFullScreen() ? screen->geometry() : screen->availableGeometry();
    const QRect around = owner ? ownerFrame : room;
    const QSize size = m_window->size();
    QPoint at = around.center() - QPoint(size.width() / 2, size.height() / 2);
    at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() + 1 - size.width())));
    at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() + 1 - size.height())));
    m_window->move(at);
}

bool CWindowOwner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Move && !event->spontaneous()) {
        // The program moved it (a spontaneous move is what the window system reported).
        m_place = m_window->pos();
    } else if (watched == m_native && event->type() == QEvent::Expose && m_checkPlace && m_native->isExposed()) {
        m_checkPlace = false;
        if (m_window->pos() != m_place)
            m_window->move(m_place);
    } else if (watched == m_waitingFor && event->type() == QEvent::Show) {
        m_waitingFor->removeEventFilter(this);
        // After the owner's own mapping, which follows its show event.
        QMetaObject::invokeMethod(
            this,
            [this, owner = m_waitingFor] {
                if (owner && owner == m_waitingFor) {
                    m_waitingFor = nullptr;
                    m_window->show();
                }
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
