/*
 * Sets password echo and emits sig_focusIn after the base class has handled each focus-in.
 */
#include "widgets/CPasswordlineEdit.h"

CPasswordlineEdit::CPasswordlineEdit(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
}

CPasswordlineEdit::~CPasswordlineEdit() = default;

void CPasswordlineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit sig_focusIn();
}
