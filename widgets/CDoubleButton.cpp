/*
 * Passes a double click to QPushButton first, then emits doubleclick.
 */
#include "widgets/CDoubleButton.h"

CDoubleButton::CDoubleButton(QWidget *parent) : QPushButton(parent)
{
}

CDoubleButton::~CDoubleButton() = default;

void CDoubleButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPushButton::mouseDoubleClickEvent(event);
    emit doubleclick();
}
