#pragma once
// A day's records searched in a Playback panel as the operator does it: the day's start and end set,
// Search clicked.

#include "pages/playback/CPlaybackMenuwnd.h"
#include "widgets/DefDateTimeEdit.h"

#include <QDate>
#include <QPushButton>
#include <QtTest>

inline void SearchDay(CPlaybackMenuwnd *panel, const QDate &day)
{
    panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditStart"))->setDateTime(QDateTime(day, QTime(0, 0)));
    panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditFinish"))
        ->setDateTime(QDateTime(day, QTime(23, 59, 59)));
    QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
}
