#pragma once

#include "widgets/CTitleDialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimeEdit;

// The form and the day choice that the two period dialogs share: six sections of begin and end
// times typed to the second, the week days that receive the result (the source day always among
// them) and OK, which refuses a section ending before it begins. Subclasses add their own columns
// and store the sections on OK. GUI thread only.
class CPeriodDayDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum { SECTIONS = 6, DAYS = 7 };

    void SetDay(int day);
    void EnableOtherDays(int day);
    bool DayChosen(int day) const { return m_bDays[day]; }

    // A time typed as 23:59 with any seconds ends the day: the hour, minute and second stored.
    static void ToEndTime(int hour, int minute, int second, int *outHour, int *outMinute, int *outSecond);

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

protected:
    // `columns` extra columns right of the end times (with a gap before them when there are any).
    CPeriodDayDialog(QWidget *parent, int extraColumns, const QSize &bodySize);
    // Shows a stored time; hour 24 as 23:59:59, which a time edit can show.
    void ShowSection(int section, int beginHour, int beginMin, int beginSec, int endHour, int endMin, int endSec);
    // Stores the sections once every one of them is valid; false keeps the dialog open.
    virtual bool StoreSections() = 0;

    QGridLayout *m_grid;
    QWidget *m_body;
    int m_firstExtraColumn;
    QTimeEdit *m_edbeg[SECTIONS];
    QTimeEdit *m_edend[SECTIONS];

private:
    void InitTexts();

    int m_nDay = 0;
    bool m_bDays[DAYS] = {};
    QButtonGroup *m_pDayGroup;
    QLabel *m_lbStart;
    QLabel *m_lbStop;
    QLabel *m_lbSect[SECTIONS];
    QCheckBox *m_copyall_checkbox;
    QCheckBox *m_dayBoxes[DAYS];
    QPushButton *m_btnOk;
    QPushButton *m_btnCancel;
};
