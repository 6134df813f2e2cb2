/*
 * Passes a double click to QLabel first, then emits sig_openedit.
 */
#include "widgets/CDoubleLabel.h"

CDoubleLabel::CDoubleLabel(QWidget *parent) : QLabel(parent)
{
}

CDoubleLabel::~CDoubleLabel() = default;

void CDoubleLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit sig_openedit();
}
