/*
 * A detached, frameless tab window that draws and handles its own title strip. Each hover, press
 * and paint builds a fresh CTitleStrip from the window's current size and state, without the icon
 * row. A mouse move either drags the window, or tracks the hovered element and queues a one-second
 * tooltip that checks the cursor again. A press is tested against the tab row and then the caption
 * buttons. A tab dragged off the bar is passed on as sig_tabDrag.
 */
#include "mainwindow/ChildTabWidget.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CTabRules.h"
#include "mainwindow/CTitleStrip.h"
#include "mainwindow/ChildTabBar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

ChildTabWidget::ChildTabWidget(QWidget *parent) : CTabWindowBase(DETACHED_WINDOW, parent)
{
    // Frameless, so moving, minimising, maximising and closing all go through the painted strip.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);
    connect(static_cast<ChildTabBar *>(TearOffBar()), &ChildTabBar::sigl_tabDrag, this, &ChildTabWidget::slol_tabDrag);
    setWindowTitle(AppStartup::WindowTitleFromPath(QCoreApplication::applicationFilePath()));
    // The tab bar begins after the title picture.
    setStyleSheet(
        QStringLiteral("ChildTabWidget::tab-bar{left:%1px;}").arg(CAppContext::GetInstance()->m_imgTitle.width()));
}

ChildTabWidget::~ChildTabWidget() = default;

void ChildTabWidget::slol_tabDrag(int index, QPoint pos)
{
    emit sig_tabDrag(index, pos);
    UpdateTabLayout();
}

CTitleStrip ChildTabWidget::strip() const
{
    return CTitleStrip::Of(this, VisibleTabCount(), IsMaximised(), false);
}

ChildTabWidget::Element ChildTabWidget::ElementAt(const QPoint &pos) const
{
    // The cast holds because Element's seven values match Button's first seven in order, and with
    // the icon row off HoverAt returns no other value.
    return static_cast<Element>(strip().HoverAt(pos));
}

void ChildTabWidget::setHovered(Element element, bool repaint)
{
    m_nHovered = element;
    if (repaint)
        update();
}

void ChildTabWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && !IsMaximised()) {
        // Keeps the cursor on the point of the window where it was pressed; a maximised window
        // does not move.
        move(event->globalPos() - m_pressPos);
        return;
    }
    m_pressPos = event->pos();
    const Element element = ElementAt(event->pos());
    typedef void (ChildTabWidget::*Tip)();
    Tip tip = nullptr;
    switch (element) {
    case CLOSE: tip = &ChildTabWidget::ShowText_close; break;
    case MAXIMISE: tip = &ChildTabWidget::ShowText_max; break;
    case RESTORE: tip = &ChildTabWidget::ShowText_reinstate; break;
    case MINIMISE: tip = &ChildTabWidget::ShowText_min; break;
    case ADD_TAB: tip = &ChildTabWidget::ShowText_addtab; break;
    case TAB_LIST: tip = &ChildTabWidget::ShowText_tab_list; break;
    case NONE: break;
    }
    // Every move over an element queues another timer; each one checks the element under the
    // cursor again when it fires.
    if (tip) {
        // The tooltip shows only when the cursor still rests there after a second.
        QTimer::singleShot(1000, this, tip);
        setHovered(element, true);
    } else if (m_nHovered != NONE) {
        setHovered(NONE, true);
    }
    QTabWidget::mouseMoveEvent(event);
}

void ChildTabWidget::showTipIf(Element element, const char *key)
{
    const QPoint pos = mapFromGlobal(QCursor::pos());
    if (ElementAt(pos) == element)
        QToolTip::showText(QCursor::pos(), CInitLanguage::GetInstance()->translate(QString::fromLatin1(key)), this);
}

void ChildTabWidget::ShowText_addtab()
{
    showTipIf(ADD_TAB, "Main.new tab");
}
void ChildTabWidget::ShowText_tab_list()
{
    showTipIf(TAB_LIST, "Main.tab list");
}
void ChildTabWidget::ShowText_close()
{
    showTipIf(CLOSE, "Main.close");
}
void ChildTabWidget::ShowText_max()
{
    showTipIf(MAXIMISE, "Main.max");
}
void ChildTabWidget::ShowText_reinstate()
{
    showTipIf(RESTORE, "Main.reinstate");
}
void ChildTabWidget::ShowText_min()
{
    showTipIf(MINIMISE, "Main.min");
}

void ChildTabWidget::toggleMaximised()
{
    SetMaximised(!IsMaximised());
    update();
}

void ChildTabWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTabWidget::mousePressEvent(event);
        return;
    }
    const CTitleStrip s = strip();
    // A press above the title picture's bottom starts a drag, even on a button; the tab list and
    // minimise cancel it.
    if (event->pos().y() < CAppContext::GetInstance()->m_imgTitle.height())
        m_bDragging = true;
    m_pressPos = event->pos();
    const CTitleStrip::Button row = s.TabRowAt(event->pos());
    if (row == CTitleStrip::TAB_LIST) {
        m_bDragging = false;
        ShowTabListMenu(event->globalPos());
    } else if (row == CTitleStrip::ADD_TAB) {
        RequestNewTab();
        update();
    }
    switch (s.CaptionAt(event->pos())) {
    case CTitleStrip::CLOSE:
        // Goes from the highest index down, so removing one tab does not shift the ones still to
        // visit.
        for (int i = count() - 1; i >= 0; --i)
            RemoveSubTabSlot(i);
        hide();
        break;
    case CTitleStrip::MAXIMISE:
    case CTitleStrip::RESTORE: toggleMaximised(); break;
    case CTitleStrip::MINIMISE:
        if (windowState() != Qt::WindowMinimized) {
            setWindowState(Qt::WindowMinimized);
            // Cleared so that the window, once restored, neither follows the cursor nor keeps a
            // highlighted button.
            m_bDragging = false;
            m_nHovered = NONE;
        }
        break;
    default: break;
    }
    QTabWidget::mousePressEvent(event);
}

void ChildTabWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_bDragging = false;
}

void ChildTabWidget::leaveEvent(QEvent *)
{
    if (m_nHovered != NONE)
        setHovered(NONE, true);
    m_bDragging = false;
}

void ChildTabWidget::paintEvent(QPaintEvent *event)
{
    // An emptied window paints no strip. The gauge, sound and count arguments are off or zero
    // because this strip has no icon row.
    if (count() > 0) {
        QPainter p(this);
        strip().Paint(p, m_nHovered, false, false, 0);
    }
    QTabWidget::paintEvent(event);
}
