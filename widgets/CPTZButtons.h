#pragma once

#include <QPolygon>
#include <QSize>
#include <QWidget>

class CPushButton;

// The round pan-tilt pad: eight ring sectors around a centre disc, each a CPushButton masked to
// its area whose id is its PTZ command code. The pad itself sends nothing; its owner connects the
// buttons' sig_btnClick(code, stop).
class CPTZButtons : public QWidget
{
    Q_OBJECT
public:
    explicit CPTZButtons(QWidget *parent = nullptr);
    ~CPTZButtons() override;

    enum { PAD_SIZE = 127, CENTRE = 62, OUTER_RADIUS = 62, INNER_RADIUS = 25 };

    // The 16 points of a circle around the centre, clockwise from the top.
    static QVector<QPoint> CirclePoints(int radius);
    // Corners of the sector button whose middle is point `middle` (0, 2, .. 14) of the circles.
    static QPolygon SectorPolygon(int middle);

    CPushButton *m_pBtnUp = nullptr;
    CPushButton *m_pBtnUpRight = nullptr;
    CPushButton *m_pBtnUpLeft = nullptr;
    CPushButton *m_pBtnRight = nullptr;
    CPushButton *m_pBtnDown = nullptr;
    CPushButton *m_pBtnDownLeft = nullptr;
    CPushButton *m_pBtnDownRight = nullptr;
    CPushButton *m_pBtnLeft = nullptr;
    CPushButton *m_pBtnCenter = nullptr;
    QSize m_size{PAD_SIZE, PAD_SIZE};

private:
    CPushButton *MakeButton(const QPolygon &area, int command);
};
