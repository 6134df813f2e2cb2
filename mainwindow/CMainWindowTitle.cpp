/*
 * Keeps the state behind the main window's painted title strip and acts on the window's mouse
 * events for it. Each query builds a fresh CTitleStrip from the window's visible tab count and
 * maximised state, then asks it which element lies under a point. The hovered element, drag flag
 * and press position stored here are what Paint and the next mouse event read. Window-level
 * commands leave as signals, while maximise, minimise, the alarm sound toggle and the resource
 * gauge are handled here. The clock label and the gauge are window children that this object
 * places and updates.
 */
#include "mainwindow/CMainWindowTitle.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "decode/NewPlayer.h"
#include "mainwindow/CTabWindowBase.h"
#include "widgets/CHintDialog.h"
#include "widgets/CMyLabel.h"
#include "widgets/CPUandRAM.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

namespace {
// Translation key of an element's tooltip; elements without a case here, NONE among them, get no
// tooltip.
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

// The clock text, for example "14:05:09"; the constructor and UpdateClock both use it.
QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"));
}
} // namespace

// Parented to the window, so this object goes with it; the clock label starts with the time of
// construction.
CMainWindowTitle::CMainWindowTitle(CTabWindowBase *window, NewPlayer *player)
    : QObject(window), m_pWindow(window), m_pPlayer(player), m_strTime(Now())
{
    m_pTimeLabel = new CMyLabel(window);
    m_pTimeLabel->setObjectName(QStringLiteral("labTime"));
    m_pTimeLabel->setText(m_strTime);
}

CMainWindowTitle::~CMainWindowTitle()
{
    // Deleting a Qt child detaches it from its parent first, so the window does not delete the
    // gauge a second time.
    delete m_pGauge;
}

CTitleStrip CMainWindowTitle::Strip() const
{
    // Made fresh on each call, so hit tests and painting always use the window's current tab count
    // and maximised state.
    return CTitleStrip::Of(m_pWindow, m_pWindow->VisibleTabCount(), IsMaximised(), true);
}

bool CMainWindowTitle::IsMaximised() const
{
    return m_pWindow->IsMaximised();
}

void CMainWindowTitle::UpdateClock()
{
    m_strTime = Now();
    // The text is kept in m_strTime as well, so ClockText answers without reading the label.
    m_pTimeLabel->setText(m_strTime);
}

CPUandRAM *CMainWindowTitle::AddResourceGauge()
{
    // Only the most recent gauge is tracked; it is resized to 150 by 88, which the placement in
    // ShowResourceGauge relies on.
    m_pGauge = new CPUandRAM(m_pWindow);
    m_pGauge->resize(150, 88);
    return m_pGauge;
}

void CMainWindowTitle::SetGaugeAlarm(bool alarm)
{
    // The gauge reports every second: a repaint of the whole window each time was most of what the
    // idle program cost. Only the gauge icon shows the flag, and only a change alters it.
    if (m_bGaugeAlarm == alarm)
        return;
    m_bGaugeAlarm = alarm;
    m_pWindow->update(Strip().CpuRect());
}

void CMainWindowTitle::WarnResources(bool memory)
{
    // No warning once the operator has chosen "No longer remind", or before AddResourceGauge has
    // made a gauge.
    if (!m_bResourceWarning || !m_pGauge)
        return;
    // The dialog is a child of the window; its destroyed signal, connected below, hides the gauge
    // it caused to be shown.
    auto *hint = new CHintDialog(m_pWindow);
    hint->setContent(CInitLanguage::GetInstance()->translate(
                         memory ? QStringLiteral("Main.Excessive RAM will cause program exceptions.")
                                : QStringLiteral("Main.Excessive CPU will cause program exceptions.")),
                     2);
    connect(hint, &CHintDialog::sig_hintbutton_click, this, &CMainWindowTitle::slot_hintbutton_click);
    // The gauge a warning shows may never have had focus to lose: it goes with its toast.
    QPointer<CPUandRAM> gauge = m_pGauge;
    // The QPointer turns to null if the gauge is deleted before the toast, so the lambda never
    // touches a deleted gauge.
    connect(hint, &QObject::destroyed, this, [gauge] {
        if (gauge)
            gauge->hide();
    });
    hint->showHint();
    // The gauge is a pop-up: shown over a menu the operator has open, it would close that menu.
    // The toast tells the warning then. Shown after the toast, whose showing may take the active
    // window from it (which closes it).
    if (!QApplication::activePopupWidget())
        ShowResourceGauge(false);
}

void CMainWindowTitle::slot_hintbutton_click()
{
    // This switches warnings off for the life of this object; no shown code sets the flag back.
    m_bResourceWarning = false;
    if (m_pGauge)
        m_pGauge->hide();
}

void CMainWindowTitle::ShowResourceGauge(bool focus)
{
    if (!m_pGauge)
        return;
    // Under the gauge icon of the title strip.
    const QImage &cpu = CAppContext::GetInstance()->m_imgCpu;
    const QPoint origin = m_pWindow->geometry().topLeft();
    // Centres the gauge under an icon whose left edge is 130 pixels in from the window's right
    // edge. For example, a window at (100, 50) that is 1280 wide, with a 30-by-30 icon and the
    // 150-wide gauge, puts the gauge at x = 100 + 1280 - 130 + (30 - 150) / 2 = 1190 and y = 50 +
    // 30 + 5 = 85.
    m_pGauge->move(origin.x() + m_pWindow->width() - 130 + (cpu.width() - m_pGauge->width()) / 2,
                   origin.y() + cpu.height() + 5);
    m_pGauge->show();
    if (focus)
        m_pGauge->setFocus();
}

void CMainWindowTitle::SetHoveredButton(int button)
{
    // Only a change repaints; hovering keeps being reported while the mouse moves over the same
    // element.
    if (m_nHovered == button)
        return;
    m_nHovered = button;
    m_pWindow->update();
}

bool CMainWindowTitle::Move(QMouseEvent *event)
{
    // While dragging a window that is not maximised, the window's top-left follows the cursor
    // minus the press offset. With a press at (40, 10) in the window and the cursor at global
    // (540, 310), the window moves to (500, 300).
    if (m_bDragging && !IsMaximised()) {
        m_pWindow->move(event->globalPos() - m_pressPos);
        return true;
    }
    // Outside a drag, the latest cursor position is recorded as the offset, so a drag starts from
    // where the mouse last was.
    m_pressPos = event->pos();
    const int button = Strip().HoverAt(event->pos());
    if (button != CTitleStrip::NONE) {
        // The tooltip shows only when the cursor still rests there after a second.
        QTimer::singleShot(1000, this, [this, button] { ShowButtonTip(button); });
        // Set directly rather than through SetHoveredButton, so each move over an element
        // repaints, and each move queues its own tooltip timer.
        m_nHovered = button;
        m_pWindow->update();
    } else {
        SetHoveredButton(CTitleStrip::NONE);
    }
    return false;
}

void CMainWindowTitle::ShowButtonTip(int button)
{
    const QPoint pos = m_pWindow->mapFromGlobal(QCursor::pos());
    const char *key = TipKey(button);
    // Both checks matter: the element must have a tooltip key, and the cursor must still be over
    // the element that started the timer. Timers from elements the cursor has already left
    // therefore show nothing.
    if (key && Strip().HoverAt(pos) == button)
        QToolTip::showText(QCursor::pos(), CInitLanguage::GetInstance()->translate(QLatin1String(key)), m_pWindow);
}

void CMainWindowTitle::Press(QMouseEvent *event)
{
    const CTitleStrip strip = Strip();
    // Only a press within the title image's height can start a drag; presses on the tab list,
    // close, minimise, settings and user buttons cancel it again.
    if (event->pos().y() < CAppContext::GetInstance()->m_imgTitle.height())
        m_bDragging = true;
    m_pressPos = event->pos();
    const int row = strip.TabRowAt(event->pos());
    // The tab row is checked first; the caption button check below runs regardless, so one press
    // can take both paths.
    if (row == CTitleStrip::TAB_LIST) {
        m_bDragging = false;
        emit sig_TabListClicked();
    } else if (row == CTitleStrip::ADD_TAB) {
        emit sig_AddTabClicked();
        SetHoveredButton(CTitleStrip::NONE);
    }
    PressButton(strip.CaptionAt(event->pos()));
}

void CMainWindowTitle::PressButton(int button)
{
    CAppContext *context = CAppContext::GetInstance();
    switch (button) {
    case CTitleStrip::CLOSE:
        m_bDragging = false;
        emit sig_CloseClicked();
        break;
    case CTitleStrip::MAXIMISE:
    case CTitleStrip::RESTORE: ToggleMaximised(); break;
    case CTitleStrip::MINIMISE:
        // Minimising an already minimised window would change nothing, so the drag and hover are
        // left alone in that case.
        if (m_pWindow->windowState() != Qt::WindowMinimized) {
            m_pWindow->setWindowState(Qt::WindowMinimized);
            m_bDragging = false;
            SetHoveredButton(CTitleStrip::NONE);
        }
        break;
    case CTitleStrip::CPU: ShowResourceGauge(true); break;
    case CTitleStrip::SETTING:
        m_bDragging = false;
        emit sig_SettingsClicked();
        break;
    case CTitleStrip::USER: {
        const QRect user = Strip().UserRect();
        // The user menu is placed in global coordinates, five pixels below the bottom edge of the
        // user element.
        emit sig_UserClicked(m_pWindow->mapToGlobal(QPoint(user.x(), user.bottom() + 5)));
        m_bDragging = false;
        break;
    }
    case CTitleStrip::ALARM_VOICE:
        // A global flag in CAppContext; the whole window repaints so the strip shows the new sound
        // icon.
        context->m_bAlarmSound = !context->m_bAlarmSound;
        m_pWindow->update();
        break;
    default: break;
    }
}

void CMainWindowTitle::ToggleMaximised()
{
    // Through the window state: a window manager keeps the window's own pop-ups above it, and
    // restores its place.
    const bool maximise = !IsMaximised();
    m_pWindow->SetMaximised(maximise);
    // Only a restore clears the hovered element; after a maximise the hover set by the last move
    // remains.
    if (!maximise)
        SetHoveredButton(CTitleStrip::NONE);
    m_pWindow->update();
    // The video windows pause drawing while the window changes size.
    if (m_pPlayer)
        m_pPlayer->WinMaxPause();
}

void CMainWindowTitle::Release()
{
    // Ends a drag; the press offset stays until the next move or press replaces it.
    m_bDragging = false;
}

void CMainWindowTitle::Leave()
{
    // Leaving the window clears the hover highlight and ends any drag.
    SetHoveredButton(CTitleStrip::NONE);
    m_bDragging = false;
}

void CMainWindowTitle::Paint(QPainter &painter) const
{
    const CAppContext *context = CAppContext::GetInstance();
    // The strip draws from these values alone: the hovered element, the gauge alarm, the alarm
    // sound flag and the event counter at index 1.
    Strip().Paint(painter, m_nHovered, m_bGaugeAlarm, context->m_bAlarmSound, context->m_nEventCount[1]);
}

void CMainWindowTitle::PlaceClock()
{
    const CAppContext *c = CAppContext::GetInstance();
    const int W = m_pWindow->width();
    // The label is as wide as the minimise, maximise and close images together.
    const int buttons = c->m_imgMin.width() + c->m_imgMax.width() + c->m_imgClose.width();
    // The label's place depends on the style. In a 1280-wide window, style 1 starts it at x =
    // 1195, a little above the bottom of the minimise image. Any other style starts it at x =
    // 1200, a fixed 25 pixels high and lower down.
    if (c->m_nStyle == 1)
        m_pTimeLabel->setGeometry(W - 85, c->m_nTabTop + c->m_imgMin.height() - 5, buttons, c->m_imgClose.height());
    else
        m_pTimeLabel->setGeometry(W - 80, c->m_nTabTop + c->m_imgMin.height() + 5, buttons, 25);
    m_pTimeLabel->show();
}
