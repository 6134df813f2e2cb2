#pragma once

#include <QDateTimeEdit>

// The date-and-time field of the search forms: "yyyy/M/d H:mm:ss" with a calendar pop-up, dates
// from 2000-01-01 to 2050-01-01. GUI thread only.
class DefDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DefDateTimeEdit(QWidget *parent = nullptr);
    ~DefDateTimeEdit() override;

public slots:
    void getDateTime(QDateTime dateTime);
};
