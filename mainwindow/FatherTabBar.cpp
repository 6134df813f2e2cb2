/*
 * The main window's tear-off tab bar, styled opaque white: a torn-off tab is passed on as
 * sig_tabDrag, and an emptied bar emits sig_tabcount0.
 */
#include "mainwindow/FatherTabBar.h"

FatherTabBar::FatherTabBar(QWidget *parent)
    : CTearOffTabBar(parent,
                     QStringLiteral("QWidget{background-color:rgba(255,255,255,100%);border:0px none;} "
                                    "QLabel{border:0px none;}"))
{
}

FatherTabBar::~FatherTabBar() = default;

void FatherTabBar::TornOff(int index, const QPoint &globalPos)
{
    emit sig_tabDrag(index, globalPos);
}

void FatherTabBar::Emptied()
{
    emit sig_tabcount0();
}
