#pragma once

#include <QString>

// One window of a saved view as "viewinfo.xml" holds it; every value is text.
struct ViewWndRecord
{
    QString WndNo;
    QString RealPlayType;
    QString DevID;
    QString ChannelNo;
    QString PlayStatus;
    QString ShowType;
    QString NerverFocus;
};
