#include "widgets/DefDateTimeEdit.h"

#include <QCalendarWidget>
#include <QLocale>

DefDateTimeEdit::DefDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/M/d H:mm:ss"));
    setMinimumDate(QDate(2000, 1, 1));
    setMaximumDate(QDate(2050, 1, 1));
    if (QCalendarWidget *calendar = calendarWidget()) {
        calendar->setLocale(QLocale(QLocale::English));
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    }
}

DefDateTimeEdit::~DefDateTimeEdit() = default;

void DefDateTimeEdit::getDateTime(QDateTime dateTime)
{
    setDateTime(dateTime);
}
