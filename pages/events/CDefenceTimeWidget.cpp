/*
 * Lays out the week-plan grid and binds it to a caller-owned array of DEFENCE_DAYS ×
 * DEFENCE_PERIODS_PER_DAY periods, of which each day bar gets its own slice. A day's button opens
 * CDefTimeSet on that slice. An accepted dialog writes its periods straight into the array for
 * every chosen day, so the caller's record changes with no separate store step here.
 */
#include "pages/events/CDefenceTimeWidget.h"

#include "app/CInitLanguage.h"
#include "pages/events/CDefTimeSet.h"
#include "pages/events/CTimeWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {
// One day's grid row, label object name, translation key, and the object names of its bar and
// button; Sunday comes first.
struct DayRow
{
    int row;
    const char *label;
    const char *key;
    const char *bar;
    const char *button;
};
// Sunday's bar spans rows 0 and 1 so that its ruler stands beside the title; row 6 stays empty.
const DayRow kRows[DEFENCE_DAYS] = {
    {1, "labSun", "EventCfg.Sunday", "timeSun", "btnSetSun"},
    {2, "labMon", "EventCfg.Monday", "timeMon", "btnSetMon"},
    {3, "labTues", "EventCfg.Tuesday", "timeTues", "btnSetTues"},
    {4, "labWed", "EventCfg.Webnesday", "timeWeb", "btnSetWed"},
    {5, "labThurs", "EventCfg.Thursday", "timeThurs", "btnSetThurs"},
    {7, "labFri", "EventCfg.Friday", "timeFri", "btnSetFri"},
    {8, "labSatur", "EventCfg.Saturday", "timeSatur", "btnSetSatur"},
};
} // namespace

CDefenceTimeWidget::CDefenceTimeWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDefenceTimeWidget"));
    resize(586, 400);
    setFixedHeight(400);
    setMaximumWidth(600);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(15);
    CInitLanguage *language = CInitLanguage::GetInstance();
    auto *week = new QLabel(language->translate(QStringLiteral("EventCfg.Week Plan")), this);
    week->setObjectName(QStringLiteral("labweek"));
    grid->addWidget(week, 0, 0);
    for (int d = 0; d < DEFENCE_DAYS; ++d) {
        const DayRow &row = kRows[d];
        auto *label = new QLabel(language->translate(QString::fromLatin1(row.key)), this);
        label->setObjectName(QString::fromLatin1(row.label));
        grid->addWidget(label, row.row, 0);
        m_bars[d] = new CTimeWidget(this);
        m_bars[d]->setObjectName(QString::fromLatin1(row.bar));
        m_bars[d]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        grid->addWidget(m_bars[d], d == 0 ? 0 : row.row, 1, d == 0 ? 2 : 1, 1);
        m_buttons[d] = new QToolButton(this);
        m_buttons[d]->setObjectName(QString::fromLatin1(row.button));
        m_buttons[d]->setFixedSize(18, 18);
        grid->addWidget(m_buttons[d], row.row, 2);
        connect(m_buttons[d], &QToolButton::clicked, this, &CDefenceTimeWidget::slot_setclick);
    }
    grid->setRowMinimumHeight(6, 0);
    grid->setColumnStretch(1, 1);
    // Only Sunday's bar draws the ruler, the one beside the title.
    m_bars[0]->SetShowRuler(true);
}

DefencePeriod *CDefenceTimeWidget::DayOf(int day) const
{
    // With six periods a day, Tuesday (day 2) starts at element 12 of the week.
    return m_pWeek + static_cast<ptrdiff_t>(day) * DEFENCE_PERIODS_PER_DAY;
}

void CDefenceTimeWidget::SetSchedule(DefencePeriod *week)
{
    m_pWeek = week;
    for (int d = 0; d < DEFENCE_DAYS; ++d)
        m_bars[d]->SetPeriods(week ? DayOf(d) : nullptr);
}

void CDefenceTimeWidget::slot_setclick()
{
    for (int d = 0; d < DEFENCE_DAYS; ++d) {
        // The clicked button is found by identity; a call that does not come from a day button
        // does nothing.
        if (sender() == m_buttons[d]) {
            EditDay(d);
            return;
        }
    }
}

void CDefenceTimeWidget::EditDay(int day)
{
    // There is nothing to edit without a bound week, or for a day outside the DEFENCE_DAYS range.
    if (!m_pWeek || day < 0 || day >= DEFENCE_DAYS)
        return;
    CDefTimeSet dialog;
    dialog.SetPeriods(DayOf(day));
    dialog.SetDay(day);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Each chosen day gets a copy of the dialog's periods, and its bar is repainted to show them.
    for (int d = 0; d < DEFENCE_DAYS; ++d) {
        if (!dialog.DayChosen(d))
            continue;
        std::copy(dialog.Periods(), dialog.Periods() + DEFENCE_PERIODS_PER_DAY, DayOf(d));
        m_bars[d]->update();
    }
}
