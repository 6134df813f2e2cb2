#include "mainwindow/ChildTabWidget.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CTabRules.h"
#include "mainwindow/ChildTabBar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

ChildTabWidget::ChildTabWidget(QWidget *parent) : CTabWindowBase(DETACHED_WINDOW, parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);
    connect(static_cast<ChildTabBar *>(TearOffBar()), &ChildTabBar::sigl_tabDrag, this, &ChildTabWidget::slol_tabDrag);
    setWindowTitle(AppStartup::WindowTitleFromPath(QCoreApplication::applicationFilePath()));
    // The tab bar begins after the title picture.
    setStyleSheet(QStringLiteral("ChildTabWidget::tab-bar{left:%1px;}")
                      .arg(CAppContext::GetInstance()->m_imgTitle.width()));
}

ChildTabWidget::~ChildTabWidget() = default;

void ChildTabWidget::slol_tabDrag(int index, QPoint pos)
{
    emit sig_tabDrag(index, pos);
    UpdateTabLayout();
}

ChildTabWidget::Strip ChildTabWidget::strip() const
{
    const CAppContext *c = CAppContext::GetInstance();
    Strip s;
    s.W = width();
    s.B = tabBar()->width();
    s.H = tabBar()->height();
    s.T = c->m_imgTitle.width();
    s.L = c->m_imgTabList.width();
    s.A = c->m_imgAddTab.width();
    s.C = c->m_imgClose.width();
    s.X = c->m_imgMax.width();
    s.R = c->m_imgReinstate.width();
    s.N = c->m_imgMin.width();
    s.Y = c->m_nTabTop;
    s.m = c->m_nStyle == 2 ? 10 : 0;
    s.addH = c->m_imgAddTab.height();
    s.minH = c->m_imgMin.height();
    s.list = count() > VisibleTabCount();
    return s;
}

ChildTabWidget::Element ChildTabWidget::ElementAt(const QPoint &pos) const
{
    const Strip s = strip();
    const int x = pos.x(), y = pos.y();
    if (s.Y <= y && y <= s.Y + s.minH) {
        if (s.W - s.C - s.m < x && x < s.W - s.m)
            return CLOSE;
        if (s.W - s.C - s.X - s.m < x && x < s.W - s.C - s.m)
            return m_bMaximised ? RESTORE : MAXIMISE;
        if (s.W - s.C - s.X - s.N - s.m < x && x < s.W - s.C - s.X - s.m)
            return MINIMISE;
    }
    const int listWidth = s.list ? s.L : 0;
    if (0 <= y && y <= s.addH - 8 && s.B + s.T + listWidth + 10 <= x && x <= s.B + s.T + listWidth + s.A)
        return ADD_TAB;
    if (s.list && 0 <= y && y <= s.addH - 10 && s.B + s.T <= x && x <= s.B + s.T + s.L)
        return TAB_LIST;
    return NONE;
}

void ChildTabWidget::setHovered(Element element, bool repaint)
{
    m_nHovered = element;
    if (repaint)
        update();
}

void ChildTabWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && !m_bMaximised) {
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

void ChildTabWidget::ShowText_addtab() { showTipIf(ADD_TAB, "Main.new tab"); }
void ChildTabWidget::ShowText_tab_list() { showTipIf(TAB_LIST, "Main.tab list"); }
void ChildTabWidget::ShowText_close() { showTipIf(CLOSE, "Main.close"); }
void ChildTabWidget::ShowText_max() { showTipIf(MAXIMISE, "Main.max"); }
void ChildTabWidget::ShowText_reinstate() { showTipIf(RESTORE, "Main.reinstate"); }
void ChildTabWidget::ShowText_min() { showTipIf(MINIMISE, "Main.min"); }

void ChildTabWidget::toggleMaximised()
{
    if (m_bMaximised) {
        m_bMaximised = false;
        setGeometry(m_normalGeometry);
    } else {
        m_bMaximised = true;
        m_normalGeometry = geometry();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(CAppContext::GetInstance()->m_bMaxType ? screen->geometry() : screen->availableGeometry());
    }
    update();
}

void ChildTabWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTabWidget::mousePressEvent(event);
        return;
    }
    const Strip s = strip();
    const int x = event->pos().x(), y = event->pos().y();
    if (y < CAppContext::GetInstance()->m_imgTitle.height())
        m_bDragging = true;
    m_pressPos = event->pos();
    if (y >= 0 && y <= s.H) {
        const int addFrom = s.B + s.T + (s.list ? s.L : 0);
        if (s.list && s.B + s.T <= x && x <= s.B + s.T + s.L) {
            m_bDragging = false;
            ShowTabListMenu(event->globalPos());
        } else if (addFrom <= x && x <= addFrom + s.A) {
            RequestNewTab();
            update();
        }
    }
    if (s.Y <= y && y <= s.Y + s.minH) {
        if (s.W - s.C - s.m < x && x < s.W - s.m) {
            for (int i = count() - 1; i >= 0; --i)
                RemoveSubTabSlot(i);
            hide();
        } else if (s.W - s.C - s.X - s.m < x && x < s.W - s.C - s.m) {
            toggleMaximised();
        } else if (s.W - s.C - s.X - s.N - s.m < x && x < s.W - s.C - s.X - s.m && windowState() != Qt::WindowMinimized) {
            setWindowState(Qt::WindowMinimized);
            m_bDragging = false;
            m_nHovered = NONE;
        }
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
    if (count() > 0) {
        const CAppContext *c = CAppContext::GetInstance();
        const Strip s = strip();
        QPainter p(this);
        p.drawImage(QRect(0, 0, s.W, s.H), c->m_imgBlank);
        p.drawImage(QRect(0, 0, s.T, s.H), c->m_imgTitle);
        const int addAt = s.B + s.T + (s.list ? s.L : 0);
        if (s.list)
            p.drawImage(QRect(s.B + s.T, 0, s.L, s.H), m_nHovered == TAB_LIST ? c->m_imgTabListPass : c->m_imgTabList);
        p.drawImage(QRect(addAt, 0, s.A, s.H), m_nHovered == ADD_TAB ? c->m_imgAddTabPass : c->m_imgAddTab);
        p.drawImage(QRect(addAt + s.A, 0, s.W - addAt - s.A, s.H), c->m_imgBlank);
        p.drawImage(QPoint(s.W - s.C - s.m, s.Y), m_nHovered == CLOSE ? c->m_imgClosePass : c->m_imgClose);
        if (m_bMaximised)
            p.drawImage(QPoint(s.W - s.C - s.R - s.m, s.Y),
                        m_nHovered == RESTORE ? c->m_imgReinstatePass : c->m_imgReinstate);
        else
            p.drawImage(QPoint(s.W - s.C - s.X - s.m, s.Y), m_nHovered == MAXIMISE ? c->m_imgMaxPass : c->m_imgMax);
        p.drawImage(QPoint(s.W - s.C - s.X - s.N - s.m, s.Y), m_nHovered == MINIMISE ? c->m_imgMinPass : c->m_imgMin);
    }
    QTabWidget::paintEvent(event);
}
