#pragma once

#include <QString>
#include <QtGlobal>

class TiXmlElement;

// One spot of a map as read from its element: a device spot (`IDEV`) or a link spot (`IIMG`).
struct MapSpot
{
    enum Kind { DEVICE, LINK };

    TiXmlElement *element = nullptr;
    Kind kind = DEVICE;
    qint64 id = 0;       // device id (unsigned 32-bit) or linked picture id
    int channel = 0;     // 0 .. 511; 0 for a link
    int channelType = 0; // 1 video channel, 0 alarm input (and every link)
    int posx = 0;
    int posy = 0;
    QString name; // a link's copy of its picture's name

    qint64 Key() const;
};
