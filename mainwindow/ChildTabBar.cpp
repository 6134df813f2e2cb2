/*
 * The detached window's tear-off tab bar: a torn-off tab is passed on as sigl_tabDrag, and
 * emptying the bar hides its parent window.
 */
#include "mainwindow/ChildTabBar.h"

ChildTabBar::ChildTabBar(QWidget *parent)
    : CTearOffTabBar(parent, QStringLiteral("QWidget{background-color:rgba(255,255,255,50%)};"))
{
}

ChildTabBar::~ChildTabBar() = default;

void ChildTabBar::TornOff(int index, const QPoint &globalPos)
{
    emit sigl_tabDrag(index, globalPos);
}

void ChildTabBar::Emptied()
{
    if (parentWidget())
        parentWidget()->hide();
}
