#include "widgets/DefDateTimeEdit.h"

#include <QLocale>

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "widgets/DefineCalendar.h"

DefDateTimeEdit::DefDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    m_calendar = new DefineCalendar(this);
    m_calendar->setLocale(QLocale(QLocale::English));
    setDisplayFormat(QStringLiteral("yyyy/M/d H:mm:ss"));
    setCalendarWidget(m_calendar);
    // A day click only selects: the pop-up stays open until Ok.
    disconnect(m_calendar, &QCalendarWidget::clicked, nullptr, nullptr);
    connect(m_calendar, &DefineCalendar::setFinished, this, &DefDateTimeEdit::getDateTime);
    CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/Calendarsheet.qss"), context->m_strResourceDir));
    setMinimumDate(QDate(2000, 1, 1));
    setMaximumDate(QDate(2050, 1, 1));
    m_calendar->SetToday();
}

DefDateTimeEdit::~DefDateTimeEdit() = default;

void DefDateTimeEdit::getDateTime(QDateTime dateTime)
{
    setDateTime(dateTime);
}
