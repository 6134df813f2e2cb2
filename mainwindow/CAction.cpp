#include "mainwindow/CAction.h"

CAction::CAction(QString text, QObject *parent) : QAction(parent)
{
    setText(text);
    // Connected first, so the flag is set before any other receiver of triggered() runs.
    connect(this, &QAction::triggered, this, &CAction::SetTriggeredSlot);
}

CAction::~CAction() = default;

void CAction::SetTriggeredSlot()
{
    m_bTriggered = true;
}
