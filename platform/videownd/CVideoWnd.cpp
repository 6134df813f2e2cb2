/*
 * Owns the grid of CVideoSubWnd windows, the playback progress and day bars, and the tool strip,
 * and keeps them in step. Layout state is m_shown, m_active and m_enlarged. LayoutWindows turns
 * these into geometry inside m_area, and FirstShown picks which block a playback grid shows. A
 * change to the active window's buttons, volume, speed or progress ends in SyncStrip, which copies
 * that state onto the strip and progress bar. Strip clicks come back through WindowButtonClicked
 * on the active window.
 */
#include "platform/videownd/CVideoWnd.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

#include "platform/videownd/CDayTimeBar.h"
#include "platform/videownd/CVideoPane.h"
#include "platform/videownd/CVideoSlider.h"
#include "platform/videownd/CVideoSubWnd.h"
#include "platform/videownd/CVideoToolStrip.h"
#include "platform/videownd/VideoWndDrag.h"
#include "platform/videownd/VideoWndLayout.h"
#include "platform/videownd/VideoWndSkin.h"
#include "platform/videownd/VideoWndText.h"

namespace {
// Style read by each grid's constructor, so SetSkin affects only grids made afterwards.
int g_style = 0;
constexpr int kSpacing = 1;

// Window buttons that switch on and off by themselves when clicked; the pages rely on it (their
// menus flip the same buttons with setBtnCheck before doing what the button does).
bool togglesOnClick(int type)
{
    // WindowButtonClicked flips only these types; every other type keeps its state until the page
    // sets it.
    return type == Btn_Record || type == Btn_Sound || type == Btn_Zoom || type == Btn_Pause;
}

// Strip buttons that show the active window's button states.
const int kStripWindowButtons[] = {Btn_Stop,     Btn_Clip,     Btn_Snapshot, Btn_Sound, Btn_Zoom, Btn_Close,
                                   Btn_SaveView, Btn_OpenFile, Btn_Pause,    Btn_Fast,  Btn_Slow, Btn_Download};

// Resizes of the window area lay the windows out again.
class AreaWatcher : public QObject
{
public:
    AreaWatcher(QObject *parent, std::function<void()> onResize) : QObject(parent), m_onResize(std::move(onResize)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Lays the windows out on each resize of the area; returning the base result lets the
        // resize still reach the area.
        if (event->type() == QEvent::Resize)
            m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};
}

void CVideoWnd::SetLanguageFile(const QString &languageFile)
{
    VideoWndText::Load(languageFile);
}

void CVideoWnd::SetSkin(int style)
{
    g_style = style;
}

int CVideoWnd::Skin()
{
    return g_style;
}

void CVideoWnd::SetTreeItemReader(TreeItemReader reader)
{
    VideoWndDrag::SetTreeItemReader(reader);
}

CVideoWnd::CVideoWnd(QWidget *parent, _WND_TYPE type, int count)
    : QWidget(parent), m_type(type), m_skin(&VideoWndSkin::ForStyle(g_style))
{
    // Registers the enum by name so sig_OnWndBtnClick can be delivered over queued connections.
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    setObjectName(QStringLiteral("videoWnd"));
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("videoArea"));
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The watcher is parented to the grid, so it is deleted with it.
    m_area->installEventFilter(new AreaWatcher(this, [this] { LayoutWindows(); }));
    layout->addWidget(m_area, 1);

    // A count of 0 or less still makes one window, so m_windows[0] and m_windows[m_active] are
    // always valid.
    count = std::max(1, count);
    for (int i = 0; i < count; ++i) {
        auto *w = new CVideoSubWnd(this, i, type, m_skin, m_area);
        // Windows stay hidden until LayoutWindows places the shown ones.
        w->hide();
        m_windows.append(w);
    }

    if (type == WND_TYPE_PLAYBACK) {
        m_progress = new CVideoSlider(m_skin, this);
        m_progress->setObjectName(QStringLiteral("playbackProgress"));
        m_progress->setRange(0, 1000);
        m_progress->setFixedHeight(18);
        layout->addWidget(m_progress);
        // Seeks only on release, with the slider's 0..1000 position, for the active window; a drag
        // in progress sends nothing.
        connect(m_progress, &QAbstractSlider::sliderReleased, this,
                [this] { emit sig_SliderMoved(m_active, m_progress->value()); });
        m_dayBar = new CDayTimeBar(m_skin, this);
        m_dayBar->setObjectName(QStringLiteral("playbackDayBar"));
        // The file view is the default, so the day bar starts hidden and the progress slider
        // shown.
        m_dayBar->hide();
        layout->addWidget(m_dayBar);
        connect(m_dayBar, &CDayTimeBar::sig_released, this, [this] { emit sig_TimerSliderReleased(m_active); });
        connect(m_dayBar, &CDayTimeBar::sig_doubleClicked, this, [this] { emit sig_TimerSliderdbClicked(m_active); });
    }
    // An alarm grid gets no strip, so every use of m_strip is guarded.
    if (type != WND_TYPE_ALARM) {
        m_strip = new CVideoToolStrip(type, count, m_skin, this);
        layout->addWidget(m_strip);
        connect(m_strip, &CVideoToolStrip::sig_layout, this, &CVideoWnd::SetShowWndNo);
        connect(m_strip, &CVideoToolStrip::sig_button, this, [this](int t) { WindowButtonClicked(m_active, t); });
        connect(m_strip, &CVideoToolStrip::sig_fullScreen, this, [this] { ChangeFull(!m_full); });
        connect(m_strip, &CVideoToolStrip::sig_volume, this, [this](int volume) {
            m_windows[m_active]->SetVolume(volume);
            emit sig_VoiceChanged(m_active, volume);
        });
    }

    // At most four windows at first: a grid of 9 opens with 4, a grid of 1 with 1.
    m_shown = std::min(4, count);
    m_windows[0]->SetActive(true);
    if (m_strip)
        m_strip->SetLayoutChecked(m_shown);
    LayoutWindows();
    SyncStrip();
}

CVideoWnd::~CVideoWnd() = default;

FrameWindow *CVideoWnd::GetHWND(int i) const
{
    CVideoSubWnd *w = Window(i);
    return w ? w->Pane() : nullptr;
}

intptr_t CVideoWnd::GetWndHandle(int i) const
{
    const FrameWindow *w = GetHWND(i);
    return w ? w->Handle() : 0;
}

void CVideoWnd::SetShowWndNo(int n)
{
    // Clamped to 1..window count: 0 gives 1, and 20 on a grid of 9 gives 9.
    n = std::min(std::max(1, n), m_windows.size());
    // Asking for the current count again still undoes an enlarged window.
    if (n == m_shown && m_enlarged < 0)
        return;
    m_enlarged = -1;
    m_shown = n;
    if (m_strip)
        m_strip->SetLayoutChecked(n);
    // Laid out before the active window moves; in a live grid with window 6 active, switching to 4
    // makes window 3 active.
    LayoutWindows();
    // The active window stays among those shown; a playback grid shows the windows around it.
    if (m_active >= n && m_type != WND_TYPE_PLAYBACK)
        ChangeActive(n - 1);
    // Emitted with the clamped count, also when only an enlargement was undone.
    emit sig_wndNumberChanged(n);
}

void CVideoWnd::GetShowMode(__WND_SHOW_MODE &mode) const
{
    // An enlarged window overrides the layout's own mode.
    mode = m_enlarged >= 0 ? SHOW_MODE_ENLARGED : VideoWndLayout(m_shown).ShowMode();
}

void CVideoWnd::GetPageNo(int &a, int &b) const
{
    a = m_shown;
    b = 0;
}

void CVideoWnd::slot_changePageNo(int count)
{
    SetShowWndNo(count);
}

void CVideoWnd::slot_changePageNo(int a, int)
{
    // A non-positive count is ignored, and b is not used.
    if (a > 0)
        SetShowWndNo(a);
}

int CVideoWnd::FirstShown() const
{
    if (m_type != WND_TYPE_PLAYBACK || m_shown <= 0)
        return 0;
    // Rounds the active index down to its block, then pulls the last block left so it stays full.
    // With 9 windows and 4 shown, active 5 gives 4 (windows 4 to 7), and active 8 gives min(8, 5)
    // = 5 (windows 5 to 8).
    const int first = m_active / m_shown * m_shown;
    return std::min(first, std::max(0, m_windows.size() - m_shown));
}

void CVideoWnd::SetActiveWnd(int i)
{
    // A playback grid can activate any window because it moves its block to it; other grids accept
    // only the shown ones.
    const int limit = m_type == WND_TYPE_PLAYBACK ? m_windows.size() : m_shown;
    if (i < 0 || i >= limit)
        return;
    // Taken before the change so that a move into another block is noticed and laid out.
    const int first = FirstShown();
    ChangeActive(i);
    if (FirstShown() != first && m_enlarged < 0)
        LayoutWindows();
    if (m_enlarged >= 0 && m_enlarged != i) {
        // The enlarged window would hide the new active one.
        m_enlarged = -1;
        LayoutWindows();
        emit sig_wndNumberChanged(m_shown);
    }
}

void CVideoWnd::ChangeActive(int i)
{
    if (i == m_active)
        return;
    // sig_Activechangebefor carries the old index and fires before anything changes; sig_activeWnd
    // fires after the strip already shows the new window.
    emit sig_Activechangebefor(m_active);
    m_windows[m_active]->SetActive(false);
    m_active = i;
    m_windows[i]->SetActive(true);
    SyncStrip();
    emit sig_activeWnd(i);
}

void CVideoWnd::WindowPressed(int i)
{
    // Only changes the active window; no layout is done here.
    ChangeActive(i);
}

void CVideoWnd::WindowButtonClicked(int i, int type)
{
    CVideoSubWnd *w = Window(i);
    if (!w)
        return;
    const int state = w->ButtonState(type);
    // A disabled button (-1) is left as it is; a toggling button goes from 1 to 0 or from 0 to 1.
    if (togglesOnClick(type) && state != -1)
        w->SetButtonState(type, state == 1 ? 0 : 1);
    if (i == m_active)
        SyncStrip();
    // Emitted for every type, including the playback split types that the strip's layout buttons
    // send.
    emit sig_OnWndBtnClick(i, static_cast<Btn_type_EX>(type));
}

void CVideoWnd::ToggleEnlarged(int i)
{
    // Enlarging means nothing with a single window shown; asking again for the enlarged window
    // restores the grid.
    if (m_shown <= 1)
        return;
    m_enlarged = m_enlarged == i ? -1 : i;
    LayoutWindows();
}

void CVideoWnd::LayoutWindows()
{
    const QRect area = m_area->rect();
    const VideoWndLayout layout(m_shown);
    const int first = FirstShown();
    for (int i = 0; i < m_windows.size(); ++i) {
        CVideoSubWnd *w = m_windows[i];
        // While a window is enlarged it alone is shown and fills the area; otherwise the windows
        // from FirstShown take the layout's cells in order.
        const bool shown = m_enlarged >= 0 ? i == m_enlarged : i >= first && i < first + m_shown;
        if (shown)
            w->setGeometry(m_enlarged >= 0 ? area : layout.Rect(i - first, area, kSpacing));
        // Hidden windows keep their last geometry.
        w->setVisible(shown);
    }
}

void CVideoWnd::SyncStrip()
{
    CVideoSubWnd *w = m_windows[m_active];
    // Not updated while the user drags the progress slider, so the thumb is not pulled back.
    if (m_progress && !m_progress->isSliderDown())
        m_progress->setValue(w->Progress());
    if (!m_strip)
        return;
    for (int type : kStripWindowButtons)
        m_strip->SetButtonState(type, w->ShownState(type));
    m_strip->SetVolume(w->Volume());
    // The volume slider is usable unless the active window's sound button is disabled.
    m_strip->SetVolumeEnabled(w->ShownState(Btn_Sound) != -1);
    const QString speed = CVideoSubWnd::SpeedText(w->Speed());
    // An empty speed text shows as 1X.
    m_strip->SetSpeedText(speed.isEmpty() ? QStringLiteral("1X") : speed);
}

void CVideoWnd::SetTitle(int i, const QString &text)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetTitle(text);
}

QString CVideoWnd::Title(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->Title() : QString();
}

void CVideoWnd::setAlarm(int i, const QString &text)
{
    SetTitle(i, text);
}

void CVideoWnd::clearText()
{
    for (CVideoSubWnd *w : m_windows)
        w->SetTitle(QString());
}

void CVideoWnd::SetMessage(int i, const QString &text)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetMessage(text);
}

QString CVideoWnd::Message(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->GetDisplay().message : QString();
}

void CVideoWnd::ResetWnd(int i)
{
    if (CVideoSubWnd *w = Window(i)) {
        w->Reset();
        if (i == m_active)
            SyncStrip();
    }
}

void CVideoWnd::EnableRefresh(int i, bool enable)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetRefreshEnabled(enable);
}

bool CVideoWnd::RefreshEnabled(int i) const
{
    const CVideoSubWnd *w = Window(i);
    // An index outside the grid reads as refresh enabled.
    return w ? w->GetDisplay().refresh : true;
}

void CVideoWnd::SetFunctionParam(int i, int mode)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetFunction(mode);
}

int CVideoWnd::FunctionParam(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->Function() : WndFunction_None;
}

void CVideoWnd::setScaseType(WndScase scale, int i)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetScale(scale);
}

WndScase CVideoWnd::getScaseType(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->Scale() : Scase_Full;
}

void CVideoWnd::setMousMsg(int i, bool on)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetRemote(on);
}

bool CVideoWnd::mousMsg(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w && w->Remote();
}

void CVideoWnd::GetWindowRect(int i, int &width, int &height) const
{
    const CVideoSubWnd *w = Window(i);
    // Hidden windows and indexes outside the grid report 0 by 0.
    const QSize size = w && w->isVisible() ? w->VideoSize() : QSize(0, 0);
    width = size.width();
    height = size.height();
}

void CVideoWnd::ExchangeDisplay(int a, int b)
{
    CVideoSubWnd *wa = Window(a), *wb = Window(b);
    if (!wa || !wb || a == b)
        return;
    // Copied first so that window a's display survives being overwritten by b's.
    const CVideoSubWnd::Display da = wa->GetDisplay();
    wa->SetDisplay(wb->GetDisplay());
    wb->SetDisplay(da);
    if (a == m_active || b == m_active)
        SyncStrip();
}

void CVideoWnd::setTour(int i, int count)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetTourCount(count);
}

int CVideoWnd::Tour(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->GetDisplay().tourCount : 0;
}

void CVideoWnd::OpenPlayBackSlider(int i)
{
    if (CVideoSubWnd *w = Window(i))
        w->OpenReplay();
}

void CVideoWnd::ClosePlayBackSlider(int i)
{
    if (CVideoSubWnd *w = Window(i))
        w->CloseReplay();
}

void CVideoWnd::SetPlayBackSliderPos(int i, int permille, long time)
{
    if (CVideoSubWnd *w = Window(i))
        w->SetReplayPosition(permille, time);
}

void CVideoWnd::SetWndBtnState(int i, Btn_type_EX type, int state)
{
    CVideoSubWnd *w = Window(i);
    if (!w)
        return;
    // Any negative state becomes -1 and any positive one 1, so 5 is stored as 1.
    w->SetButtonState(type, state < 0 ? -1 : state > 0 ? 1 : 0);
    if (i == m_active)
        SyncStrip();
}

int CVideoWnd::GetWndBtnState(int i, Btn_type_EX type) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->ButtonState(type) : 0;
}

void CVideoWnd::SetBtnCheck(int i, Btn_type_EX type, bool check)
{
    SetWndBtnState(i, type, check ? 1 : 0);
}

void CVideoWnd::setBtnCheck(int i, Btn_type_EX type)
{
    // Flips between on and off; a disabled button is not 1, so it becomes 1.
    SetWndBtnState(i, type, btncheck(i, type) ? 0 : 1);
}

bool CVideoWnd::btncheck(int i, Btn_type_EX type) const
{
    return GetWndBtnState(i, type) == 1;
}

void CVideoWnd::SetToolBtnEnable(bool enable, bool audio)
{
    // Acts on the active window only.
    m_windows[m_active]->SetToolsEnabled(enable, audio);
    SyncStrip();
}

void CVideoWnd::ChangeFull(bool full)
{
    if (full == m_full)
        return;
    m_full = full;
    if (full) {
        // Turning into a frameless top-level window hides the widget, so it is shown again full
        // screen; the focus lets Escape reach keyPressEvent.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        showFullScreen();
        setFocus();
    } else {
        // Back into the parent's layout at its old place.
        setWindowFlags(Qt::Widget);
        // Under Qt::Widget it is a child again; setWindowFlags hid it, so show() is needed after
        // leaving the full-screen state.
        showNormal();
        show();
    }
    if (m_strip)
        m_strip->SetFullScreen(full);
}

void CVideoWnd::SetVoiceValue(int i, int volume)
{
    // Clamped to 0..10, the strip slider's range, so 15 becomes 10.
    volume = std::min(10, std::max(0, volume));
    if (i == -1) {
        for (CVideoSubWnd *w : m_windows)
            w->SetVolume(volume);
    } else if (CVideoSubWnd *w = Window(i)) {
        w->SetVolume(volume);
    } else {
        // An index that is neither -1 nor a window changes nothing and skips the strip update.
        return;
    }
    if (i == -1 || i == m_active)
        SyncStrip();
}

int CVideoWnd::VoiceValue(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->Volume() : 0;
}

void CVideoWnd::addWidget(QWidget *widget)
{
    // Does nothing on an alarm grid, which has no strip.
    if (m_strip)
        m_strip->AddPageWidget(widget);
}

void CVideoWnd::insertWidget(int position, QWidget *widget)
{
    if (m_strip)
        m_strip->InsertPageWidget(position, widget);
}

void CVideoWnd::SetSpeedInfo(int i, int speed)
{
    if (CVideoSubWnd *w = Window(i)) {
        w->SetSpeed(speed);
        if (i == m_active)
            SyncStrip();
    }
}

void CVideoWnd::SetProgressValue(int i, int value)
{
    if (CVideoSubWnd *w = Window(i)) {
        w->SetProgress(value);
        if (i == m_active)
            SyncStrip();
    }
}

int CVideoWnd::ProgressValue(int i) const
{
    const CVideoSubWnd *w = Window(i);
    return w ? w->Progress() : 0;
}

void CVideoWnd::ChangePlaybackViewType(PlaybackViewType type)
{
    m_viewType = type;
    if (!m_progress)
        return;
    // Only the bar for the chosen view shows; m_dayBar exists whenever m_progress does.
    m_progress->setVisible(type == PlaybackView_File);
    m_dayBar->setVisible(type == PlaybackView_Time);
}

void CVideoWnd::SetTimerPeriod(const unsigned int *colours)
{
    if (m_dayBar)
        m_dayBar->SetColours(colours);
}

void CVideoWnd::GetSelectedTime(short &hour, short &minute, short &second, short &r1, short &r2, short &r3) const
{
    const int s = m_dayBar ? m_dayBar->SelectedSecond() : 0;
    // Splits the day bar's second of the day: 45296 gives 12 hours, 34 minutes and 56 seconds.
    hour = static_cast<short>(s / 3600);
    minute = static_cast<short>(s / 60 % 60);
    second = static_cast<short>(s % 60);
    r1 = r2 = r3 = 0;
}

void CVideoWnd::SetTimerSliderPose(short &hour, short &minute, short &second)
{
    if (m_dayBar)
        m_dayBar->SetCursorTime(hour, minute, second);
}

void CVideoWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutWindows();
}

void CVideoWnd::keyPressEvent(QKeyEvent *event)
{
    // Escape only leaves full screen; any other key, or Escape outside full screen, goes to the
    // base handler.
    if (event->key() == Qt::Key_Escape && m_full) {
        ChangeFull(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CVideoWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills with the skin's grid background, seen wherever no window covers the grid.
    p.fillRect(rect(), m_skin->gridBackground);
}
