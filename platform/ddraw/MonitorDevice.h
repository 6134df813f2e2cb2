#pragma once

#include <QRect>
#include <QString>

// One monitor as a renderer sees it: its name and its area on the desktop.
struct MonitorDevice
{
    QString name;
    QRect geometry;
};
