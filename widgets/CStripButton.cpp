#include "widgets/CStripButton.h"

#include <QPainter>
#include <QPixmapCache>

CStripButton::CStripButton(QWidget *parent) : QPushButton(parent)
{
    // Its look follows the mouse whatever rules the sheets hold.
    setAttribute(Qt::WA_Hover);
}

CStripButton::~CStripButton() = default;

void CStripButton::setStrip(const QString &path)
{
    if (path == m_strip)
        return;
    m_strip = path;
    update();
}

void CStripButton::setCheckedStrip(const QString &path)
{
    if (path == m_checkedStrip)
        return;
    m_checkedStrip = path;
    update();
}

QPixmap CStripButton::Picture(const QString &path)
{
    // Keyed by the path alone: reading a picture through its path would check the file's date each time.
    const QString key = QStringLiteral("CStripButton:") + path;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture) && picture.load(path))
        QPixmapCache::insert(key, picture);
    return picture;
}

void CStripButton::paintEvent(QPaintEvent *event)
{
    // The look as the style sheet's pseudo-states would choose it (from the states its option is
    // made of): disabled before held down before hovered.
    const QPixmap strip = Picture(isChecked() && !m_checkedStrip.isEmpty() ? m_checkedStrip : m_strip);
    if (!strip.isNull()) {
        const Frame frame = !isEnabled() ? FRAME_DISABLED
            : isDown()                   ? FRAME_PRESSED
            : underMouse()               ? FRAME_HOVER
                                         : FRAME_REST;
        const int width = strip.width() / FRAMES;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), strip, QRect(frame * width, 0, width, strip.height()));
    }
    QPushButton::paintEvent(event);
}
