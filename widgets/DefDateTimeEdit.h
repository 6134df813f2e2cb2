#pragma once

#include <QDateTimeEdit>

class DefineCalendar;

// The date-and-time field of the search forms: "yyyy/M/d H:mm:ss" with the program's calendar as
// pop-up (a day click only selects; Ok sets day and time), dates from 2000-01-01 to 2050-01-01.
// The calendar is made when first needed (opened, or asked for): a search form holds several fields
// whose calendars mostly never open. It shows the moment the field was made, as it would have.
// GUI thread only.
class DefDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DefDateTimeEdit(QWidget *parent = nullptr);
    ~DefDateTimeEdit() override;

    DefineCalendar *calendar() const;

public slots:
    void getDateTime(QDateTime dateTime);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void MakeCalendar();

    const QDateTime m_madeAt;
    DefineCalendar *m_calendar = nullptr;
};
