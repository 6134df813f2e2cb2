#include "widgets/DefDateTimeEdit.h"

#include <QLocale>

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "widgets/DefineCalendar.h"

DefDateTimeEdit::DefDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent), m_madeAt(QDateTime::currentDateTime())
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/M/d H:mm:ss"));
    CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/Calendarsheet.qss"), context->m_strResourceDir));
    setMinimumDate(QDate(2000, 1, 1));
    setMaximumDate(QDate(2050, 1, 1));
}

DefineCalendar *DefDateTimeEdit::calendar() const
{
    if (!m_calendar)
        const_cast<DefDateTimeEdit *>(this)->MakeCalendar();
    return m_calendar;
}

void DefDateTimeEdit::MakeCalendar()
{
    m_calendar = new DefineCalendar(this);
    m_calendar->setLocale(QLocale(QLocale::English));
    setCalendarWidget(m_calendar);
    // A day click only selects: the pop-up stays open until Ok.
    disconnect(m_calendar, &QCalendarWidget::clicked, nullptr, nullptr);
    connect(m_calendar, &DefineCalendar::setFinished, this, &DefDateTimeEdit::getDateTime);
    m_calendar->ShowMoment(m_madeAt);
}

// The field opens its pop-up on a press or a key (F4, Alt+Down): the calendar must be in place.
void DefDateTimeEdit::mousePressEvent(QMouseEvent *event)
{
    calendar();
    QDateTimeEdit::mousePressEvent(event);
}

void DefDateTimeEdit::keyPressEvent(QKeyEvent *event)
{
    calendar();
    QDateTimeEdit::keyPressEvent(event);
}

DefDateTimeEdit::~DefDateTimeEdit() = default;

void DefDateTimeEdit::getDateTime(QDateTime dateTime)
{
    setDateTime(dateTime);
}
