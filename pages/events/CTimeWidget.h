#pragma once

#include "model/DefencePeriod.h"

#include "pages/events/CScheduleBar.h"

#include <QPixmap>

// One week day as a bar from 00:00 to 24:00 showing the day's arming periods; the operator draws
// and erases them with the mouse in steps of 15 minutes. The bar owns nothing: it edits in place
// the six slots of the day it is bound to. GUI thread only.
class CTimeWidget : public CScheduleBar
{
    Q_OBJECT
public:
    enum { SLOTS = 96, SLOT_SECONDS = 900, DAY_SECONDS = 86400 };

    explicit CTimeWidget(QWidget *parent = nullptr);

    // Binds a day's six slots (null unbinds), merges them and repaints.
    void SetPeriods(DefencePeriod *day);
    DefencePeriod *Periods() const { return m_pPeriods; }
    void SetShowRuler(bool show);
    bool ShowRuler() const { return m_bShowRuler; }

    void MergePeriods();
    bool IsCovered(int x) const override;
    void ApplySpan(int x) override;

    int BarTop() const;
    int BarHeight() const;

    // Puts a span into a day's six slots by the first slot it fits, joining touching periods.
    static void AddPeriod(DefencePeriod *day, DefencePeriod span);
    // Cuts a span out of a day. Refuses (false, nothing changed) when the periods it would split
    // need more free slots than the day has.
    static bool ErasePeriod(DefencePeriod *day, DefencePeriod span);
    // Rebuilds a day by adding its periods one by one into empty slots: used periods first.
    static void MergePeriods(DefencePeriod *day);
    // The span between two slot boundaries 0..96; boundary 96 is 24:00:00.
    static DefencePeriod SpanOfSlots(int from, int to);

protected:
    bool IsBound() const override { return m_pPeriods != nullptr; }
    void paintEvent(QPaintEvent *event) override;

private:
    bool spanAllowed(const DefencePeriod &span) const;

    DefencePeriod *m_pPeriods = nullptr;
    bool m_bShowRuler = false;
    QPixmap m_pixPeriod;
};
