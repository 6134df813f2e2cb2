#pragma once

#include <QDateTimeEdit>

class DefineCalendar;

// The date-and-time field of the search forms: "yyyy/M/d H:mm:ss" with the program's calendar as
// pop-up (a day click only selects; Ok sets day and time), dates from 2000-01-01 to 2050-01-01.
// GUI thread only.
class DefDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DefDateTimeEdit(QWidget *parent = nullptr);
    ~DefDateTimeEdit() override;

    DefineCalendar *calendar() const { return m_calendar; }

public slots:
    void getDateTime(QDateTime dateTime);

private:
    DefineCalendar *m_calendar = nullptr;
};
