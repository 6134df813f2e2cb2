// The main window's painted title strip: buttons, icons, tooltips, dragging, maximise, clock.
#include "mainwindow/FatherTabWidget.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "decode/NewPlayer.h"
#include "mainwindow/CTitleStrip.h"
#include "widgets/CMyLabel.h"
#include "widgets/CPUandRAM.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>

namespace {
const char *TipKey(int button)
{
    switch (button) {
    case CTitleStrip::ADD_TAB: return "Main.new tab";
    case CTitleStrip::TAB_LIST: return "Main.tab list";
    case CTitleStrip::CLOSE: return "Main.close";
    case CTitleStrip::MAXIMISE: return "Main.max";
    case CTitleStrip::RESTORE: return "Main.reinstate";
    case CTitleStrip::MINIMISE: return "Main.min";
    case CTitleStrip::CPU: return "Main.cpu";
    case CTitleStrip::SETTING: return "Main.setting";
    case CTitleStrip::USER: return "Main.user";
    case CTitleStrip::ALARM_NUM: return "Main.Alarm Num";
    case CTitleStrip::ALARM_VOICE: return "Main.Alarm Sound";
    default: return nullptr;
    }
}
} // namespace

CTitleStrip FatherTabWidget::TitleStrip() const
{
    return CTitleStrip::Of(this, VisibleTabCount(), m_bMaximised, true);
}

void FatherTabWidget::InitTitleStrip()
{
    m_pTimeLabel = new CMyLabel(this);
    m_pTimeLabel->setObjectName(QStringLiteral("labTime"));
    m_pTimeLabel->setText(m_strTime);
    // Below this the tab row and the icon row run into each other.
    setMinimumSize(CTitleStrip::MinimumWidth(true), 300);
    setStyleSheet(
        styleSheet()
        + QStringLiteral("FatherTabWidget::tab-bar{left:%1px;}").arg(CAppContext::GetInstance()->m_imgTitle.width()));
}

void FatherTabWidget::TimerUpdate()
{
    m_strTime = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"));
    if (m_pTimeLabel)
        m_pTimeLabel->setText(m_strTime);
}

void FatherTabWidget::SetGaugeAlarm(bool alarm)
{
    // The gauge reports every second: a repaint of the whole window each time was most of what the
    // idle program cost. Only the gauge icon shows the flag, and only a change alters it.
    if (m_bGaugeAlarm == alarm)
        return;
    m_bGaugeAlarm = alarm;
    update(TitleStrip().CpuRect());
}

void FatherTabWidget::SetHoveredButton(int button)
{
    if (m_nHovered == button)
        return;
    m_nHovered = button;
    update();
}

void FatherTabWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && !m_bMaximised) {
        move(event->globalPos() - m_pressPos);
        return;
    }
    m_pressPos = event->pos();
    const int button = TitleStrip().HoverAt(event->pos());
    if (button != CTitleStrip::NONE) {
        // The tooltip shows only when the cursor still rests there after a second.
        QTimer::singleShot(1000, this, [this, button] { ShowButtonTip(button); });
        m_nHovered = button;
        update();
    } else {
        SetHoveredButton(CTitleStrip::NONE);
    }
    QTabWidget::mouseMoveEvent(event);
}

void FatherTabWidget::ShowButtonTip(int button)
{
    const QPoint pos = mapFromGlobal(QCursor::pos());
    const char *key = TipKey(button);
    if (key && TitleStrip().HoverAt(pos) == button)
        QToolTip::showText(QCursor::pos(), CInitLanguage::GetInstance()->translate(QLatin1String(key)), this);
}

void FatherTabWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTabWidget::mousePressEvent(event);
        return;
    }
    const CTitleStrip strip = TitleStrip();
    if (event->pos().y() < CAppContext::GetInstance()->m_imgTitle.height())
        m_bDragging = true;
    m_pressPos = event->pos();
    const int row = strip.TabRowAt(event->pos());
    if (row == CTitleStrip::TAB_LIST) {
        m_bDragging = false;
        ShowMainTabList();
    } else if (row == CTitleStrip::ADD_TAB) {
        RequestNewTab();
        SetHoveredButton(CTitleStrip::NONE);
    }
    PressTitleButton(strip.CaptionAt(event->pos()), event->globalPos());
    QTabWidget::mousePressEvent(event);
}

void FatherTabWidget::PressTitleButton(int button, const QPoint &globalPos)
{
    Q_UNUSED(globalPos);
    CAppContext *context = CAppContext::GetInstance();
    switch (button) {
    case CTitleStrip::CLOSE:
        m_bDragging = false;
        on_closeBtn_clicked(true, true);
        break;
    case CTitleStrip::MAXIMISE:
    case CTitleStrip::RESTORE: ToggleMaximised(); break;
    case CTitleStrip::MINIMISE:
        if (windowState() != Qt::WindowMinimized) {
            setWindowState(Qt::WindowMinimized);
            m_bDragging = false;
            SetHoveredButton(CTitleStrip::NONE);
        }
        break;
    case CTitleStrip::CPU: ShowResourceGauge(true); break;
    case CTitleStrip::SETTING:
        m_bDragging = false;
        emit sig_OpenSystemConfig();
        OpenSystemConfig();
        break;
    case CTitleStrip::USER: {
        const QRect user = TitleStrip().UserRect();
        ShowMainMenu(mapToGlobal(QPoint(user.x(), user.bottom() + 5)));
        m_bDragging = false;
        break;
    }
    case CTitleStrip::ALARM_VOICE:
        context->m_bAlarmSound = !context->m_bAlarmSound;
        update();
        break;
    default: break;
    }
}

void FatherTabWidget::ToggleMaximised()
{
    if (!m_bMaximised) {
        m_bMaximised = true;
        m_normalGeometry = geometry();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
    } else {
        m_bMaximised = false;
        setGeometry(m_normalGeometry);
        SetHoveredButton(CTitleStrip::NONE);
    }
    update();
    // The video windows pause drawing while the window changes size.
    if (m_pNewPlayer)
        m_pNewPlayer->WinMaxPause();
}

void FatherTabWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_bDragging = false;
}

void FatherTabWidget::leaveEvent(QEvent *)
{
    SetHoveredButton(CTitleStrip::NONE);
    m_bDragging = false;
}

void FatherTabWidget::paintEvent(QPaintEvent *event)
{
    if (count() > 0) {
        const CAppContext *context = CAppContext::GetInstance();
        QPainter painter(this);
        TitleStrip().Paint(painter, m_nHovered, m_bGaugeAlarm, context->m_bAlarmSound, context->m_nEventCount[1]);
    }
    QTabWidget::paintEvent(event);
}

void FatherTabWidget::resizeEvent(QResizeEvent *event)
{
    CTabWindowBase::resizeEvent(event);
    if (!m_pTimeLabel)
        return;
    const CAppContext *c = CAppContext::GetInstance();
    const int W = width();
    const int buttons = c->m_imgMin.width() + c->m_imgMax.width() + c->m_imgClose.width();
    if (c->m_nStyle == 1)
        m_pTimeLabel->setGeometry(W - 85, c->m_nTabTop + c->m_imgMin.height() - 5, buttons, c->m_imgClose.height());
    else
        m_pTimeLabel->setGeometry(W - 80, c->m_nTabTop + c->m_imgMin.height() + 5, buttons, 25);
    m_pTimeLabel->show();
}
