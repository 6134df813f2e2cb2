/*
 * Paints a start-page tile itself: the picture fitted into 70 x 70, a caption in the bottom 40
 * pixels, and, once the pointer has entered, a rounded background in the context's tab colour.
 * Enter and leave events set the hover flags, emit signals and start one of two 200 ms animations
 * whose steps only trigger repaints. The font and colours are read from the application context
 * and the language setting on every paint.
 */
#include "widgets/CPictureToolButton.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>

namespace {
QPropertyAnimation *makeAnimation(CPictureToolButton *tile)
{
    // Drives only repaints: no property, integers 0 to 5 in 200 ms.
    auto *animation = new QPropertyAnimation(tile, QByteArray(), tile);
    animation->setStartValue(0);
    animation->setEndValue(5);
    animation->setDuration(200);
    return animation;
}

QColor contextColor(const int rgb[3])
{
    // Expects three colour components; the alpha is always opaque.
    return QColor(rgb[0], rgb[1], rgb[2], 255);
}
} // namespace

CPictureToolButton::CPictureToolButton(QWidget *parent)
    : QToolButton(parent), m_pEnterAnimation(makeAnimation(this)), m_pLeaveAnimation(makeAnimation(this))
{
    connect(m_pEnterAnimation, &QPropertyAnimation::valueChanged, this, &CPictureToolButton::slot_enterImageChanged);
    connect(m_pLeaveAnimation, &QPropertyAnimation::valueChanged, this, &CPictureToolButton::slot_leaveImageChanged);
}

CPictureToolButton::~CPictureToolButton() = default;

QPixmap CPictureToolButton::TilePicture(const QString &path)
{
    // A path that does not load gives a null pixmap, and the tile then shows no picture.
    return QPixmap(path).scaled(70, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CPictureToolButton::setText(QString text)
{
    m_strText = text;
    update();
}

void CPictureToolButton::setImage(QString image)
{
    m_strImage = image;
    update();
}

void CPictureToolButton::enterEvent(QEvent *)
{
    m_bHovered = true;
    // m_bLeft, not m_bHovered, decides whether paintEvent draws the background.
    m_bLeft = false;
    m_pEnterAnimation->start();
    emit sig_mousestay();
}

void CPictureToolButton::leaveEvent(QEvent *)
{
    m_bHovered = false;
    m_bLeft = true;
    m_pLeaveAnimation->start();
    emit sig_mouseleave();
}

void CPictureToolButton::slot_enterImageChanged(QVariant)
{
    update();
}

void CPictureToolButton::slot_leaveImageChanged(QVariant)
{
    update();
}

void CPictureToolButton::paintEvent(QPaintEvent *)
{
    // An empty image path paints nothing at all, not even the caption.
    if (m_strImage.isEmpty())
        return;
    const CAppContext *context = CAppContext::GetInstance();
    QFont font;
    // Style 1 uses one named font at 11 points. Otherwise, language index 0 picks another named
    // font and every other language picks Arial, both at 10 points.
    if (context->m_nStyle == 1) {
        font = QFont(QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"), 11);
    } else {
        const bool first = CInitLanguage::GetInstance()->currentLanguageIndex() == 0;
        font = QFont(first ? QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93") : QStringLiteral("Arial"), 10);
    }
    font.setBold(true);
    QPainter painter(this);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap picture = TilePicture(m_strImage);
    const QRect area = rect();
    if (!m_bLeft) {
        const QColor background = contextColor(context->m_nTabBgColor);
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, background);
        gradient.setColorAt(0.5, background);
        // All three stops share one colour, so the gradient fills evenly.
        gradient.setColorAt(1, background);
        painter.setPen(QPen(Qt::NoPen));
        painter.setBrush(gradient);
        painter.drawRoundedRect(area, 2, 2);
    }
    // The 70-pixel-wide picture starts 33 pixels left of centre, so its middle lands 2 pixels
    // right of centre; its top sits 45 pixels above centre.
    painter.drawPixmap(area.center().x() - 33, area.center().y() - 45, picture);
    painter.setPen(contextColor(context->m_nTabTextColor));
    // The caption is centred in the bottom 40 pixels of the tile.
    painter.drawText(QRect(0, height() - 40, width(), 40), Qt::AlignCenter, m_strText);
}
