#pragma once

#include "model/RecordPeriod.h"
#include "pages/events/CScheduleBar.h"

#include <QPixmap>

// One day of the weekly record plan: 48 half-hour cells in three rows, one per record kind, on
// which the operator paints and erases periods of the current kind with the mouse. The day holds
// at most six periods; periods of equal kinds that overlap or touch are joined. GUI thread only.
class CRecordTable : public CScheduleBar
{
    Q_OBJECT
public:
    enum { CELLS = 48, CELL_SECONDS = 1800, DAY_SECONDS = 86400 };

    explicit CRecordTable(QWidget *parent = nullptr);

    static RecordPeriod FreeSlot() { return RecordPeriod(); }

    bool IsCovered(int x) const override;
    void ApplySpan(int x) override;
    void MergePeriods();

    // Adds a period into a day by the typed rule; false (day unchanged) when its pieces need
    // more than the six slots.
    static bool AddTypedPeriod(RecordPeriod *day, RecordPeriod period);
    // Removes the span's times of the span's kind; false (day unchanged) when that needs more
    // than the six slots.
    static bool ErasePeriod(RecordPeriod *day, RecordPeriod span);
    // Rebuilds a day from six free slots; false (day unchanged) when the pieces do not fit.
    static bool MergePeriods(RecordPeriod *day);

    int CellWidth() const { return SlotWidth(); }

    RecordPeriod m_periods[RECORD_PERIODS_PER_DAY];
    int m_nType = RecordPeriod::REGULAR;
    bool m_bShowRuler = false;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool spanAllowed(int64_t a, int64_t b) const;

    int m_nRowHeight = 15;
    QPixmap m_pixGreen;
    QPixmap m_pixYellow;
    QPixmap m_pixRed;
};
