/*
 * Shows one frame of a four-frame image strip for the mouse state: pressed, hovered or at rest.
 * The resting frame is fixed by the skin when the button is built.
 */
#include "widgets/CIconButton.h"

#include "app/CAppContext.h"

#include <QIcon>

namespace {
enum { FRAMES = 4, FRAME_HOVER = 1, FRAME_PRESSED = 2 };
}

CIconButton::CIconButton(QWidget *parent)
    : QPushButton(parent), m_nNormalFrame(CAppContext::GetInstance()->m_nStyle == 1 ? 0 : 3)
{
    connect(this, &QPushButton::clicked, this, &CIconButton::btnclick);
}

CIconButton::~CIconButton() = default;

void CIconButton::showFrame(int frame)
{
    m_nFrame = frame;
    const QPixmap pixmap = CAppContext::GetStripPixmap(m_strImage, FRAMES, frame);
    setIcon(QIcon(pixmap));
    // A null pixmap leaves the earlier icon size in place.
    if (!pixmap.isNull())
        setIconSize(pixmap.size());
}

void CIconButton::setImage(QString path)
{
    m_strImage = path;
    showFrame(m_nNormalFrame);
    m_bHasImage = true;
}

void CIconButton::btnclick()
{
    // A checked button shows the hover frame after a click.
    if (isChecked() && m_bHasImage)
        showFrame(FRAME_HOVER);
}

void CIconButton::mousePressEvent(QMouseEvent *event)
{
    if (canShow())
        showFrame(FRAME_PRESSED);
    QPushButton::mousePressEvent(event);
}

void CIconButton::mouseReleaseEvent(QMouseEvent *event)
{
    // On release it goes back to the hover frame while the cursor is still over it, else to the
    // resting frame.
    if (canShow())
        showFrame(m_bHovered ? FRAME_HOVER : m_nNormalFrame);
    QPushButton::mouseReleaseEvent(event);
}

void CIconButton::enterEvent(QEvent *)
{
    m_bHovered = true;
    // The pressed frame stays while the button is held down.
    if (canShow() && !isDown())
        showFrame(FRAME_HOVER);
}

void CIconButton::leaveEvent(QEvent *)
{
    m_bHovered = false;
    if (canShow())
        showFrame(m_nNormalFrame);
}
