#pragma once

#include <QAbstractButton>

struct VideoWndSkin;

// A flat button of the grid drawing its glyph in the skin's colours, so that the pages' style
// sheets leave the grid's look alone. State: 0 off, 1 on, -1 disabled (as SetWndBtnState).
class CVideoWndButton : public QAbstractButton
{
    Q_OBJECT
public:
    CVideoWndButton(int glyph, const VideoWndSkin *skin, int side, QWidget *parent = nullptr);

    int Glyph() const { return m_glyph; }
    void SetGlyph(int glyph);
    int State() const { return m_state; }
    void SetState(int state);
    void SetSkin(const VideoWndSkin *skin);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_glyph;
    const VideoWndSkin *m_skin;
    int m_side;
    int m_state = 0;
    bool m_hover = false;
};
