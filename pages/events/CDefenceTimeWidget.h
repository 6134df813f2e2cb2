#pragma once

#include "model/DefencePeriod.h"

#include <QWidget>

class CTimeWidget;
class QToolButton;

// The weekly arming schedule: seven day bars, Sunday first, each with a button that opens the
// exact-time dialog for its day and copies the result to other days. It edits in place the 7 x 6
// periods of the record it is bound to. GUI thread only.
class CDefenceTimeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CDefenceTimeWidget(QWidget *parent = nullptr);

    // Binds the 42 periods of a week (null unbinds) and merges every day at once.
    void SetSchedule(DefencePeriod *week);
    void EditDay(int day);

    CTimeWidget *DayBar(int day) const { return m_bars[day]; }
    QToolButton *DayButton(int day) const { return m_buttons[day]; }

public slots:
    void slot_setclick();

private:
    DefencePeriod *DayOf(int day) const;

    DefencePeriod *m_pWeek = nullptr;
    CTimeWidget *m_bars[DEFENCE_DAYS];
    QToolButton *m_buttons[DEFENCE_DAYS];
};
