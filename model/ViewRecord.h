#pragma once

#include "model/ViewWndRecord.h"

#include <QList>
#include <QString>

// One saved view between "viewinfo.xml" and a live page: its ids, layout size, name and windows.
struct ViewRecord
{
    QString id;
    QString Groudid;
    QString ScreenNumber;
    QString Name;
    QList<ViewWndRecord> wnds;
};
