/*
 * A focusless tool button that shows its text bold while pressed. Once it has an id, it emits
 * sig_btnClick with 0 on press and 1 on release. sig_btnChecked is wired to its own setChecked,
 * which sets both the bold text and the check state.
 */
#include "widgets/CPushButton.h"

CPushButton::CPushButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &CPushButton::sig_btnChecked, this, &CPushButton::setChecked);
}

CPushButton::~CPushButton() = default;

void CPushButton::setId(int id)
{
    m_nId = id;
    m_bIdSet = true;
}

void CPushButton::emitChecked(bool bcheck)
{
    emit sig_btnChecked(bcheck);
}

void CPushButton::setChecked(bool bcheck)
{
    setBold(bcheck);
    QAbstractButton::setChecked(bcheck);
}

void CPushButton::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void CPushButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    setBold(true);
    // A button without an id emits nothing on press or release.
    if (m_bIdSet)
        emit sig_btnClick(m_nId, 0);
}

void CPushButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    setBold(false);
    if (m_bIdSet)
        emit sig_btnClick(m_nId, 1);
}

void CPushButton::enterEvent(QEvent *)
{
    m_bHovered = true;
}

void CPushButton::leaveEvent(QEvent *)
{
    m_bHovered = false;
}
