/*
 * Builds the floating alarm badge: a label with the count of unhandled alarms over a bell picture,
 * plus a one-second timer that rereads the count and swaps between a bright and a dim picture
 * while the count is not zero. UpdateAlarmCount touches only the label text; Tick also drives the
 * blink. Presses, moves and releases go to CWindowDrag, and a double click asks for the event tab.
 */
#include "pages/events/CAlarmEventDialog.h"

#include "app/CAppContext.h"
#include "widgets/CWindowOwner.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace {
enum { TICK_MS = 1000 };
}

CAlarmEventDialog::CAlarmEventDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAlarmEventDialog"));
    resize(96, 74);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    // The left and right margins follow the style; the top and bottom margins are fixed at 9 and
    // 15.
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(side, 9, side, 15);
    layout->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMinimumHeight(23);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    // The white skin's picture wants the count lower.
    if (CAppContext::GetInstance()->m_nStyle != 2)
        layout->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));

    // The label is filled before the first tick, so the count shows at once rather than after one
    // second.
    UpdateAlarmCount();
    // Kept on top by the window manager; transient for the main window (its parent), it stays above
    // that window also when it fills the screen with the focus (CWindowOwner).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Both blink pictures once: the tick only swaps them.
    const QString resources = CAppContext::GetInstance()->m_strResourceDir;
    m_picture.load(resources + QStringLiteral("/TabImages/alarm_widget.png"));
    m_pictureDim.load(resources + QStringLiteral("/TabImages/alarm_widget_s.png"));
    if (!m_picture.isNull()) {
        // The window takes the picture's size; without the picture it keeps 96 × 74.
        resize(m_picture.size());
        // Without a compositing manager (a plain window manager) the translucent corners would show
        // black: the window takes the bell's shape.
        QRegion shape(m_picture.mask());
        if (!m_pictureDim.isNull())
            shape += QRegion(m_pictureDim.mask());
        setMask(shape);
    }
    // Placed 100 px in from the right edge of the whole virtual desktop and 100 px down.
    move(QGuiApplication::primaryScreen()->virtualGeometry().width() - 100, 100);
    CWindowOwner::Keep(this, CWindowOwner::Anchored);
    setStyleSheet(QStringLiteral("QDialog{border:none;}QLabel{border:0px solid ;background-color:transparent;"
                                 "color:#FFFFFF;font-size:14px;font-weight:bold;}"));
    m_nTimer = startTimer(TICK_MS);
}

CAlarmEventDialog::~CAlarmEventDialog() = default;

void CAlarmEventDialog::setVisible(bool visible)
{
    if (CWindowOwner::Prepare(this, visible))
        QDialog::setVisible(visible);
}

QString CAlarmEventDialog::CountText(int count)
{
    // A count of 42 gives "42"; 100 and above give "99+".
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

void CAlarmEventDialog::UpdateAlarmCount()
{
    m_label->setText(CountText(CAppContext::GetInstance()->m_nEventCount[1]));
}

void CAlarmEventDialog::Tick()
{
    const int count = CAppContext::GetInstance()->m_nEventCount[1];
    m_label->setText(CountText(count));
    // While there are alarms the picture flips on each tick; with none it rests on the bright one,
    // so a cleared count never leaves it dim.
    m_bBlink = count != 0 ? !m_bBlink : true;
    update();
}

void CAlarmEventDialog::timerEvent(QTimerEvent *event)
{
    // Only this dialog's own timer is handled here; any other timer goes to QDialog.
    if (event->timerId() == m_nTimer)
        Tick();
    else
        QDialog::timerEvent(event);
}

void CAlarmEventDialog::mousePressEvent(QMouseEvent *event)
{
    m_drag.Press(this, event);
}

void CAlarmEventDialog::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.Move(this, event);
}

void CAlarmEventDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.Release(event);
}

void CAlarmEventDialog::mouseDoubleClickEvent(QMouseEvent *)
{
    // Any double click, with any button, asks for tab TAB_EVENT (5) with value 1.
    emit sig_TabOpen(TAB_EVENT, 1);
}

void CAlarmEventDialog::enterEvent(QEvent *)
{
    setCursor(Qt::PointingHandCursor);
}

void CAlarmEventDialog::leaveEvent(QEvent *)
{
    setCursor(Qt::ArrowCursor);
}

void CAlarmEventDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bBlink ? m_picture : m_pictureDim);
}
