#pragma once

#include <QPushButton>
#include <QString>

class QPixmap;

// A push button drawn as one frame of a strip of four pictures side by side: at rest, under the
// mouse, held down, disabled; while checked it takes its frames from a second strip when it has
// one. The style sheet names the strips (qproperty-strip, qproperty-checkedStrip), so each skin
// names its own, and draws the rest of the button (its box, the focus frame). Each picture is read
// once for all buttons: a border-image rule would have the style sheet look its file up again for
// every button and every look. GUI thread only.
class CStripButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString strip READ strip WRITE setStrip)
    Q_PROPERTY(QString checkedStrip READ checkedStrip WRITE setCheckedStrip)
public:
    enum Frame { FRAME_REST, FRAME_HOVER, FRAME_PRESSED, FRAME_DISABLED, FRAMES };

    explicit CStripButton(QWidget *parent = nullptr);
    ~CStripButton() override;

    QString strip() const { return m_strip; }
    void setStrip(const QString &path);
    QString checkedStrip() const { return m_checkedStrip; }
    void setCheckedStrip(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture of `path`, read at its first use.
    static QPixmap Picture(const QString &path);

    QString m_strip;
    QString m_checkedStrip;
};
