/*
 * Lays out and drives one grid window. Arrange places the video pane (fitted to a fixed ratio, to
 * the picture's own size for Scase_Original, or across the whole area), the title strip above it
 * and the replay bar along its bottom, and tells the pane how many of its rows the replay bar
 * covers. The title and replay bars are made lazily by MakeTitleBar and MakeReplayBar, so each use
 * of them checks for null. Mouse, wheel and drop events become calls and signals on m_grid, chosen
 * by remote mode and m_function, with points made relative to the pane by PanePoint. Display
 * bundles the state that GetDisplay and SetDisplay move between windows.
 */
#include "platform/videownd/CVideoSubWnd.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include "platform/videownd/CReplayBar.h"
#include "platform/videownd/CVideoPane.h"
#include "platform/videownd/CVideoTitleBar.h"
#include "platform/videownd/CVideoWnd.h"
#include "platform/videownd/CVideoWndButton.h"
#include "platform/videownd/VideoWndDrag.h"
#include "platform/videownd/VideoWndGlyph.h"
#include "platform/videownd/VideoWndSkin.h"

namespace {
// Buttons that act on the video and are switched off with the window's tools.
bool needsVideo(int type)
{
    // ShownState disables these while the window's tools are off.
    switch (type) {
    case Btn_Record:
    case Btn_Snapshot:
    case Btn_Replay:
    case Btn_Zoom:
    case Btn_Pause:
    case Btn_Fast:
    case Btn_Slow:
    case Btn_Download: return true;
    default: return false;
    }
}

QList<int> titleButtons(_WND_TYPE type)
{
    // Live windows get the full button set, alarm windows a single close, and all other types
    // none.
    if (type == WND_TYPE_LIVE)
        return {Btn_Record, Btn_Snapshot, Btn_Sound, Btn_Replay, Btn_Zoom, Btn_Close};
    if (type == WND_TYPE_ALARM)
        return {VideoWndGlyph::AlarmClose};
    return {};
}

// Width / height of each fixed scale.
QSize ratioOf(WndScase scale)
{
    // Any other scale, such as Scase_Full or Scase_Original, gives an empty size, which Arrange
    // takes as filling the whole area unless it replaces it with the picture size.
    switch (scale) {
    case Scase_4_3: return QSize(4, 3);
    case Scase_3_4: return QSize(3, 4);
    case Scase_5_4: return QSize(5, 4);
    case Scase_4_5: return QSize(4, 5);
    case Scase_16_9: return QSize(16, 9);
    case Scase_9_16: return QSize(9, 16);
    case Scase_64_9: return QSize(64, 9);
    case Scase_9_64: return QSize(9, 64);
    default: return QSize();
    }
}

// Pane zones of mouse PTZ, row by row: up-left, up, up-right, left, centre, right, ...
constexpr int kPtzZones[9] = {WndPtz_UpLeft, WndPtz_Up,       WndPtz_UpRight, WndPtz_Left,     0,
                              WndPtz_Right,  WndPtz_DownLeft, WndPtz_Down,    WndPtz_DownRight};
}

CVideoSubWnd::CVideoSubWnd(CVideoWnd *grid, int index, _WND_TYPE type, const VideoWndSkin *skin, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_index(index), m_type(type), m_skin(skin)
{
    setObjectName(QStringLiteral("videoWindow_%1").arg(index));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Only live and preview windows take drops; the drag handlers further down rely on this.
    setAcceptDrops(type == WND_TYPE_LIVE || type == WND_TYPE_PREVIEW);

    m_pane = new CVideoPane(skin, this);
    m_pane->setObjectName(QStringLiteral("videoPane_%1").arg(index));
    m_pane->setMouseTracking(true);
    // Relaid out after the paint that noticed the new picture size.
    connect(
        m_pane, &CVideoPane::sig_sourceSizeChanged, this,
        [this] {
            // Only Scase_Original follows the picture size, so windows at other scales ignore the
            // change.
            if (m_scale == Scase_Original)
                Arrange();
        },
        Qt::QueuedConnection);
}

void CVideoSubWnd::MakeTitleBar()
{
    // Playback windows never get a title strip; once made, a strip is kept.
    if (m_title || m_type == WND_TYPE_PLAYBACK)
        return;
    // Kept hidden until Arrange finds both room and a reason to show it.
    m_title = new CVideoTitleBar(titleButtons(m_type), m_skin, this);
    m_title->hide();
    m_title->SetTitle(m_display.title);
    connect(m_title, &CVideoTitleBar::sig_clicked, this, [this](int t) { m_grid->WindowButtonClicked(m_index, t); });
    connect(m_title, &CVideoTitleBar::sig_remoteExit, this, [this] { SetRemote(false); });
    // Brings the new buttons' states in line with the stored ones at once.
    RefreshButtons();
}

void CVideoSubWnd::MakeReplayBar()
{
    // Only live windows get a replay bar.
    if (m_replay || m_type != WND_TYPE_LIVE)
        return;
    m_replay = new CReplayBar(m_skin, this);
    m_replay->hide();
    // Each bar signal is forwarded as the grid's signal, with this window's index added.
    connect(m_replay, &CReplayBar::sig_pause, this,
            [this](bool paused) { emit m_grid->sig_btnStopClick(m_index, paused); });
    connect(m_replay, &CReplayBar::sig_close, this, [this] { emit m_grid->sig_btnCloseClick(m_index); });
    connect(m_replay, &CReplayBar::sig_seek, this, [this](int pos) { emit m_grid->sig_ReplaySeek(m_index, pos); });
}

void CVideoSubWnd::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    m_pane->SetSkin(skin);
    if (m_title)
        m_title->SetSkin(skin);
    if (m_replay)
        m_replay->SetSkin(skin);
    update();
}

void CVideoSubWnd::SetActive(bool active)
{
    m_active = active;
    // The active window's buttons are the ones the strip and the menus act on.
    if (active)
        MakeTitleBar();
    // Runs even without a strip; RefreshButtons returns early when none exists.
    RefreshButtons();
    update();
}

void CVideoSubWnd::SetDropTarget(bool on)
{
    m_dropTarget = on;
    update();
}

void CVideoSubWnd::SetTitle(const QString &title)
{
    m_display.title = title;
    if (m_title)
        m_title->SetTitle(title);
    // Arrange is needed because setting or clearing a title decides whether the strip shows, and
    // so how tall the pane is.
    Arrange();
}

void CVideoSubWnd::SetMessage(const QString &text)
{
    m_display.message = text;
    m_pane->SetMessage(text);
}

void CVideoSubWnd::SetRefreshEnabled(bool enabled)
{
    m_display.refresh = enabled;
    m_pane->SetRefreshEnabled(enabled);
    update();
}

void CVideoSubWnd::SetFunction(int mode)
{
    m_function = mode;
    // Any PTZ command held or band being drawn is dropped here, without a stop command or a region
    // signal.
    m_ptzCommand = 0;
    m_selecting = false;
    m_pane->SetBand(false, QPoint(), QPoint());
    // When the pointer is already over the window, the zone cursor is set straight away instead of
    // waiting for the next move.
    if (mode != WndFunction_MousePtz)
        unsetCursor();
    else if (m_hover)
        UpdatePtzCursor(PanePoint(mapFromGlobal(QCursor::pos())));
}

void CVideoSubWnd::SetScale(WndScase scale)
{
    m_scale = scale;
    Arrange();
}

void CVideoSubWnd::SetRemote(bool on)
{
    m_remote = on;
    // Leaving remote mode keeps the zone cursor in mouse PTZ mode.
    if (on)
        setCursor(Qt::CrossCursor);
    else if (m_function != WndFunction_MousePtz)
        unsetCursor();
    Arrange();
}

void CVideoSubWnd::SetTourCount(int count)
{
    m_display.tourCount = std::max(0, count);
    m_pane->SetTourCount(m_display.tourCount);
}

QString CVideoSubWnd::SpeedText(int speed)
{
    // 1024 is normal speed and gives no text, as does any value of 0 or below. 2048 gives "2X",
    // 512 gives "1/2X"; integer division makes 300 give "1/3X" and 1536 give "1X".
    if (speed <= 0 || speed == 1024)
        return QString();
    if (speed > 1024)
        return QStringLiteral("%1X").arg(speed / 1024);
    return QStringLiteral("1/%1X").arg(1024 / speed);
}

void CVideoSubWnd::SetSpeed(int speed)
{
    m_display.speed = speed;
    m_pane->SetSpeedText(SpeedText(speed));
}

void CVideoSubWnd::SetProgress(int value)
{
    // 10000 stands for the end of the file.
    m_display.progress = std::min(1000, std::max(0, value));
}

void CVideoSubWnd::SetButtonState(int type, int state)
{
    // insert replaces any earlier state for the same type.
    m_buttons.insert(type, state);
    RefreshButtons();
}

int CVideoSubWnd::ShownState(int type) const
{
    // A state set to disabled stays disabled. Otherwise video buttons show disabled while tools
    // are off, and sound needs both tools and audio.
    const int state = ButtonState(type);
    if (state == -1)
        return -1;
    if ((needsVideo(type) && !m_tools) || (type == Btn_Sound && !(m_tools && m_audio)))
        return -1;
    return state;
}

void CVideoSubWnd::SetToolsEnabled(bool tools, bool audio)
{
    m_tools = tools;
    m_audio = audio;
    RefreshButtons();
}

void CVideoSubWnd::OpenReplay()
{
    m_display.replayOpen = true;
    // The replay button shows pressed for as long as the replay is open.
    m_buttons.insert(Btn_Replay, 1);
    MakeReplayBar();
    // Reset after making the bar, so an open always starts it playing from the beginning.
    if (m_replay)
        m_replay->Reset();
    RefreshButtons();
    Arrange();
}

void CVideoSubWnd::CloseReplay()
{
    m_display.replayOpen = false;
    m_display.replayPosition = 0;
    // The replay button shows released again.
    m_buttons.insert(Btn_Replay, 0);
    if (m_replay)
        m_replay->Reset();
    RefreshButtons();
    Arrange();
}

void CVideoSubWnd::SetReplayPosition(int permille, long time)
{
    // Kept for a bar made later.
    m_display.replayPosition = permille;
    if (m_replay)
        m_replay->SetPosition(permille, time);
}

void CVideoSubWnd::Reset()
{
    // Clears through the setters, so the pane, strip and replay bar follow; a default Display also
    // closes the replay.
    SetDisplay(Display());
    m_buttons.clear();
    m_ptzCommand = 0;
    m_selecting = false;
    m_pane->SetBand(false, QPoint(), QPoint());
    RefreshButtons();
    // Also drops remote mode, which restores the cursor and lays the window out again.
    SetRemote(false);
}

CVideoSubWnd::Display CVideoSubWnd::GetDisplay() const
{
    Display d = m_display;
    // When a bar exists, its own position is returned instead of the stored one, because the
    // operator may have moved the slider since.
    if (m_replay)
        d.replayPosition = m_replay->Position();
    return d;
}

void CVideoSubWnd::SetDisplay(const Display &display)
{
    SetTitle(display.title);
    SetMessage(display.message);
    SetRefreshEnabled(display.refresh);
    SetSpeed(display.speed);
    SetProgress(display.progress);
    SetTourCount(display.tourCount);
    // Open or close comes before the position because both reset the bar.
    if (display.replayOpen)
        OpenReplay();
    else
        CloseReplay();
    // Passes time 0, since Display keeps no picture time.
    SetReplayPosition(display.replayPosition, 0);
}

QSize CVideoSubWnd::VideoSize() const
{
    return m_pane->size();
}

void CVideoSubWnd::RefreshButtons()
{
    if (!m_title)
        return;
    for (CVideoWndButton *b : m_title->Buttons())
        b->SetState(ShownState(b->property("btnType").toInt()));
    // Buttons show only while the window is hovered or active.
    m_title->SetButtonsShown(m_hover || m_active);
}

void CVideoSubWnd::Arrange()
{
    // inner is the cell less its kBorder frame on every side.
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    if (!m_display.title.isEmpty() || m_remote)
        MakeTitleBar();
    // The strip shows only with a title or remote mode, and only when inner is at least two strip
    // heights tall; otherwise it is hidden and the pane may use all of inner.
    const bool titled =
        m_title && (!m_display.title.isEmpty() || m_remote) && inner.height() >= 2 * CVideoTitleBar::kHeight;
    // The title strip sits above the picture, never over its top rows.
    const QRect area = titled ? inner.adjusted(0, CVideoTitleBar::kHeight, 0, 0) : inner;
    QRect video = area;
    QSize ratio = ratioOf(m_scale);
    if (m_scale == Scase_Original)
        ratio = m_pane->SourceSize();
    if (ratio.width() > 0 && ratio.height() > 0 && area.width() > 0 && area.height() > 0) {
        // For example, a 400x300 area at 16:9 gives a 400x225 pane centred with about 37 px of
        // border colour above and below.
        const QSize fitted = ratio.scaled(area.size(), Qt::KeepAspectRatio);
        video = QRect(QPoint(0, 0), fitted);
        video.moveCenter(area.center());
    }
    // Resizing only on a real change avoids extra resize and paint events for the pane.
    if (m_pane->geometry() != video)
        m_pane->setGeometry(video);

    if (m_title) {
        m_title->setGeometry(inner.x(), inner.y(), inner.width(), CVideoTitleBar::kHeight);
        m_title->SetRemoteShown(m_remote);
        m_title->setVisible(titled);
        m_title->raise();
    }
    const bool replay = m_replay && m_display.replayOpen;
    if (m_replay) {
        // The replay bar covers the bottom kHeight rows of inner, on top of the pane.
        m_replay->setGeometry(inner.x(), inner.bottom() + 1 - CReplayBar::kHeight, inner.width(), CReplayBar::kHeight);
        m_replay->setVisible(replay);
        m_replay->raise();
    }
    const int top = titled ? std::max(0, inner.y() + CVideoTitleBar::kHeight - video.y()) : 0;
    // Counts the pane rows under the replay bar: a pane reaching inner's bottom gets 22, and a
    // letterboxed pane ending above the bar gets 0.
    const int bottom = replay ? std::max(0, video.bottom() - (inner.bottom() - CReplayBar::kHeight)) : 0;
    m_pane->SetReservedMargins(top, bottom);
    update();
}

void CVideoSubWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

void CVideoSubWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Around a scaled picture: black while video shows, the empty look otherwise.
    p.fillRect(rect(), m_display.refresh ? m_skin->windowBackground : QColor(Qt::black));
    QColor border = m_skin->windowBorder;
    // The drop colour wins over the active colour.
    if (m_dropTarget)
        border = m_skin->dropBorder;
    else if (m_active)
        border = m_skin->activeBorder;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    const QRect r = rect();
    // Active or drop target draws a solid kBorder-wide frame; otherwise a 1 px border line with a
    // grid-coloured line inside it.
    if (m_active || m_dropTarget) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), kBorder), border);
        p.fillRect(QRect(r.left(), r.bottom() - kBorder + 1, r.width(), kBorder), border);
        p.fillRect(QRect(r.left(), r.top(), kBorder, r.height()), border);
        p.fillRect(QRect(r.right() - kBorder + 1, r.top(), kBorder, r.height()), border);
    } else {
        p.setPen(border);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(m_skin->gridBackground);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

void CVideoSubWnd::enterEvent(QEvent *event)
{
    m_hover = true;
    RefreshButtons();
    QWidget::enterEvent(event);
}

void CVideoSubWnd::leaveEvent(QEvent *event)
{
    m_hover = false;
    RefreshButtons();
    QWidget::leaveEvent(event);
}

QPoint CVideoSubWnd::PanePoint(const QPoint &cellPos) const
{
    // Clamped into the pane, so a point over the frame or a letterbox maps to the nearest pane
    // edge, never outside it.
    const QPoint p = cellPos - m_pane->pos();
    return QPoint(std::min(std::max(0, p.x()), std::max(0, m_pane->width() - 1)),
                  std::min(std::max(0, p.y()), std::max(0, m_pane->height() - 1)));
}

int CVideoSubWnd::PtzZone(const QPoint &panePoint) const
{
    // Splits the pane into thirds: width 300 and x 250 gives 750/300 = column 2. The min keeps the
    // last pixel in column 2.
    const int col = std::min(2, panePoint.x() * 3 / std::max(1, m_pane->width()));
    const int row = std::min(2, panePoint.y() * 3 / std::max(1, m_pane->height()));
    // The centre zone is 0, which means no command.
    return kPtzZones[row * 3 + col];
}

void CVideoSubWnd::UpdatePtzCursor(const QPoint &panePoint)
{
    switch (PtzZone(panePoint)) {
    case WndPtz_Up:
    case WndPtz_Down: setCursor(Qt::SizeVerCursor); break;
    case WndPtz_Left:
    case WndPtz_Right: setCursor(Qt::SizeHorCursor); break;
    case WndPtz_UpLeft:
    case WndPtz_DownRight: setCursor(Qt::SizeFDiagCursor); break;
    case WndPtz_UpRight:
    case WndPtz_DownLeft: setCursor(Qt::SizeBDiagCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void CVideoSubWnd::mousePressEvent(QMouseEvent *event)
{
    // m_grid->WindowPressed runs for every button and mode before anything else.
    m_grid->WindowPressed(m_index);
    const QPoint pt = PanePoint(event->pos());
    // In remote mode, left and right presses are forwarded as state 0 at the pane point, and
    // nothing else happens.
    if (m_remote) {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            emit m_grid->sig_sendMouseMsg(event->button() == Qt::LeftButton ? WndMouse_Left : WndMouse_Right, 0, pt);
        return;
    }
    if (event->button() == Qt::RightButton) {
        emit m_grid->sig_OnRightMouseClick(m_index);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = event->pos();
    switch (m_function) {
    case WndFunction_MousePtz:
        // A press in an edge zone starts a command (state 0), and the release stops it (state 1);
        // the centre sends nothing.
        m_ptzCommand = PtzZone(pt);
        if (m_ptzCommand)
            emit m_grid->sig_SendPtzCommand(m_index, m_ptzCommand, 0);
        break;
    case WndFunction_RegionZoom:
        m_selecting = true;
        m_bandFrom = m_bandTo = pt;
        break;
    // Plain mode on live and preview windows arms a drag, which starts only after the pointer
    // moves far enough.
    default: m_dragArmed = m_type == WND_TYPE_LIVE || m_type == WND_TYPE_PREVIEW; break;
    }
}

void CVideoSubWnd::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = PanePoint(event->pos());
    // The cursor follows the zones only while the left button is up, so it stays put while a
    // command is held.
    if (m_function == WndFunction_MousePtz && !m_remote && !(event->buttons() & Qt::LeftButton))
        UpdatePtzCursor(pt);
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        m_bandTo = pt;
        m_pane->SetBand(true, m_bandFrom, m_bandTo);
        // The band is redrawn and reported on every move while the button is held.
        emit m_grid->sig_RectanglePoint(m_index, m_bandFrom, m_bandTo);
    }
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)
        && (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed first, so one press starts at most one drag.
        m_dragArmed = false;
        StartWindowDrag();
    }
}

void CVideoSubWnd::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pt = PanePoint(event->pos());
    if (m_remote) {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            emit m_grid->sig_sendMouseMsg(event->button() == Qt::LeftButton ? WndMouse_Left : WndMouse_Right, 1, pt);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragArmed = false;
    if (m_ptzCommand) {
        const int command = m_ptzCommand;
        // Cleared before emitting, so a second release sends no second stop.
        m_ptzCommand = 0;
        emit m_grid->sig_SendPtzCommand(m_index, command, 1);
    }
    if (m_selecting) {
        m_selecting = false;
        // A release back at the press point draws no region and is not reported.
        m_bandTo = pt;
        m_pane->SetBand(false, QPoint(), QPoint());
        // The points stay as drawn: right to left means "zoom off" to the callers.
        if (m_bandTo != m_bandFrom)
            emit m_grid->sig_SelectRegion(m_index, m_bandFrom, m_bandTo);
    }
}

void CVideoSubWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Remote mode forwards the double click and reports it, but never enlarges the window.
    if (m_remote) {
        emit m_grid->sig_sendMouseMsg(WndMouse_DoubleClick, 0, PanePoint(event->pos()));
        emit m_grid->sig_DbClickWnd(m_index);
        return;
    }
    // In region zoom the double click is the way out of it, not a layout change.
    if (m_function != WndFunction_RegionZoom)
        m_grid->ToggleEnlarged(m_index);
    emit m_grid->sig_DbClickWnd(m_index);
}

void CVideoSubWnd::wheelEvent(QWheelEvent *event)
{
    // The wheel acts only in mouse PTZ outside remote mode; everything else goes to the base
    // class.
    if (m_function != WndFunction_MousePtz || m_remote || event->angleDelta().y() == 0)
        return QWidget::wheelEvent(event);
    const int command = event->angleDelta().y() > 0 ? WndPtz_ZoomIn : WndPtz_ZoomOut;
    // Each wheel event sends a start and a stop back to back, giving one zoom step.
    emit m_grid->sig_SendPtzCommand(m_index, command, 0);
    emit m_grid->sig_SendPtzCommand(m_index, command, 1);
    event->accept();
}

void CVideoSubWnd::StartWindowDrag()
{
    auto *drag = new QDrag(this);
    drag->setMimeData(VideoWndDrag::WindowPayload(m_grid, m_index));
    // The drag image is the window's own look, scaled down to at most 160 px wide.
    const QPixmap shot = grab();
    if (!shot.isNull())
        drag->setPixmap(shot.scaledToWidth(std::min(160, std::max(1, shot.width())), Qt::SmoothTransformation));
    // exec blocks until the drop ends.
    drag->exec(Qt::MoveAction);
}

bool CVideoSubWnd::AcceptsDrag(const QMimeData *data) const
{
    // Accepts a window dragged from this same grid, or a tree item.
    return VideoWndDrag::WindowOf(data, m_grid) >= 0 || VideoWndDrag::IsTreeItem(data);
}

void CVideoSubWnd::dragEnterEvent(QDragEnterEvent *event)
{
    if (!AcceptsDrag(event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    SetDropTarget(true);
}

void CVideoSubWnd::dragMoveEvent(QDragMoveEvent *event)
{
    if (!AcceptsDrag(event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CVideoSubWnd::dragLeaveEvent(QDragLeaveEvent *)
{
    SetDropTarget(false);
}

void CVideoSubWnd::dropEvent(QDropEvent *event)
{
    SetDropTarget(false);
    const int source = VideoWndDrag::WindowOf(event->mimeData(), m_grid);
    // A window from this grid asks for a swap; dropping a window on itself is accepted but sends
    // nothing.
    if (source >= 0) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        if (source != m_index)
            emit m_grid->sig_ChangeWnd(source, m_index);
        return;
    }
    QTreeWidgetItem *item = VideoWndDrag::ReadTreeItem(event->mimeData(), event->source());
    // Anything that is neither a window of this grid nor a readable tree item is refused.
    if (!item)
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit m_grid->sig_DragEvent(item, m_index);
}
