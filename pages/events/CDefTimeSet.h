#pragma once

#include "model/DefencePeriod.h"
#include "widgets/CTitleDialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

// Exact times of one day's six arming periods, typed to the second, and the week days that
// receive them. After an accepted exec() the caller reads Periods() and Days(). GUI thread only.
class CDefTimeSet : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDefTimeSet(QWidget *parent = nullptr);

    void SetPeriods(const DefencePeriod *periods);
    void SetDay(int day);
    void EnableOtherDays(int day);

    const DefencePeriod *Periods() const { return m_periods; }
    bool DayChosen(int day) const { return m_bDays[day]; }

    // A time typed as 23:59 with any seconds ends the day.
    static DefencePeriod ToEndTime(int hour, int minute, int second);

    // Parts, for the tests.
    QTimeEdit *BeginEdit(int section) const { return m_edbeg[section]; }
    QTimeEdit *EndEdit(int section) const { return m_edend[section]; }
    QCheckBox *DayBox(int day) const { return m_dayBoxes[day]; }
    QCheckBox *CopyAllBox() const { return m_copyall_checkbox; }

public slots:
    void slot_onBtnOk();
    void slot_onBtnCancel();
    void slot_CheckAll();
    void slot_buttonClicked(QAbstractButton *button);

private:
    void InitTexts();

    DefencePeriod m_periods[DEFENCE_PERIODS_PER_DAY] = {};
    int m_nDay = 0;
    bool m_bDays[DEFENCE_DAYS] = {};
    QButtonGroup *m_pDayGroup;
    QLabel *m_lbStart;
    QLabel *m_lbStop;
    QLabel *m_lbSect[DEFENCE_PERIODS_PER_DAY];
    QTimeEdit *m_edbeg[DEFENCE_PERIODS_PER_DAY];
    QTimeEdit *m_edend[DEFENCE_PERIODS_PER_DAY];
    QCheckBox *m_copyall_checkbox;
    QCheckBox *m_dayBoxes[DEFENCE_DAYS];
    QPushButton *m_btnOk;
    QPushButton *m_btnCancel;
};
