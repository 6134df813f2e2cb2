/*
 * Builds the round pad from plain geometry. CirclePoints gives 16 points on a circle around
 * CENTRE. SectorPolygon joins three neighbouring points of the outer and inner circles into one
 * ring sector. MakeButton lays a full-pad CPushButton over the pad, masked to that shape. All nine
 * buttons sit at 0,0 with the pad's size, so only their masks decide which one a click hits. The
 * skin images come from the context's resource folder when a context exists.
 */
#include "widgets/CPTZButtons.h"

#include "app/CAppContext.h"
#include "widgets/CPushButton.h"

#include <QRegion>
#include <cmath>

namespace {

const double kPi = 3.1415927;

} // namespace

QVector<QPoint> CPTZButtons::CirclePoints(int r)
{
    const int c = CENTRE;
    // Offsets at 22.5, 45 and 67.5 degrees from the vertical, rounded; the rest by mirroring.
    int x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        // For i = 0, 1, 2 the angle is pi/8, 2pi/8 and 3pi/8. With r = 62 the 45-degree offsets
        // round to 44, so point 2 lands at (106, 18).
        const double angle = (i + 1) * kPi / 8;
        x[i] = int(std::lround(r * std::sin(angle)));
        y[i] = int(std::lround(r * std::cos(angle)));
    }
    QVector<QPoint> points;
    // The index order matters: SectorPolygon expects point 0 at the top and points 4, 8 and 12 at
    // the right, bottom and left.
    points << QPoint(c, c - r);
    for (int i = 0; i < 3; ++i)
        points << QPoint(c + x[i], c - y[i]);
    points << QPoint(c + r, c);
    for (int i = 2; i >= 0; --i)
        points << QPoint(c + x[i], c + y[i]);
    points << QPoint(c, c + r);
    for (int i = 0; i < 3; ++i)
        points << QPoint(c - x[i], c + y[i]);
    points << QPoint(c - r, c);
    for (int i = 2; i >= 0; --i)
        points << QPoint(c - x[i], c - y[i]);
    return points;
}

QPolygon CPTZButtons::SectorPolygon(int middle)
{
    const QVector<QPoint> outer = CirclePoints(OUTER_RADIUS), inner = CirclePoints(INNER_RADIUS);
    // Adding 15 modulo 16 steps back one point without a negative index. Middle 0 gives before 15
    // and after 1; middle 14 gives before 13 and after 15.
    const int before = (middle + 15) % 16, after = (middle + 1) % 16;
    QPolygon polygon;
    polygon << outer[before] << outer[middle] << outer[after] << inner[after] << inner[middle] << inner[before];
    return polygon;
}

CPTZButtons::CPTZButtons(QWidget *parent) : QWidget(parent)
{
    const QString res = CAppContext::GetInstance() ? CAppContext::GetInstance()->m_strResourceDir : QString();
    setStyleSheet(QStringLiteral("QToolButton{background-image:url(%1);} QToolButton:hover{background-image:url(%2);}"
                                 "\t\tQToolButton:pressed,QToolButton:checked{background-image:url(%3);}")
                      .arg(res + QStringLiteral("/LiveView/1234567.png"),
                           res + QStringLiteral("/LiveView/12345678.png"),
                           res + QStringLiteral("/LiveView/123456789.png")));
    setFixedSize(m_size);
    // Sector middles: up 0, up-right 2, right 4, down-right 6, down 8, down-left 10, left 12, up-left 14.
    m_pBtnUp = MakeButton(SectorPolygon(0), 0);
    m_pBtnUpRight = MakeButton(SectorPolygon(2), 33);
    m_pBtnUpLeft = MakeButton(SectorPolygon(14), 32);
    m_pBtnRight = MakeButton(SectorPolygon(4), 3);
    m_pBtnDown = MakeButton(SectorPolygon(8), 1);
    m_pBtnDownLeft = MakeButton(SectorPolygon(10), 34);
    m_pBtnDownRight = MakeButton(SectorPolygon(6), 35);
    m_pBtnLeft = MakeButton(SectorPolygon(12), 2);
    // The second argument is the command id that the button's press and release signals carry. The
    // centre disc is the inner circle itself, so it fills the hole the sectors leave.
    m_pBtnCenter = MakeButton(QPolygon(CirclePoints(INNER_RADIUS)), 67);
}

CPTZButtons::~CPTZButtons() = default;

CPushButton *CPTZButtons::MakeButton(const QPolygon &area, int command)
{
    auto *button = new CPushButton(this);
    button->move(0, 0);
    button->setFixedSize(m_size);
    // The mask limits both painting and mouse hits to the polygon, so the stacked full-size
    // buttons still act as separate pads.
    button->setMask(QRegion(area));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton{border: 1px outset rgb(19, 19, 19);}"));
    button->setId(command);
    return button;
}
