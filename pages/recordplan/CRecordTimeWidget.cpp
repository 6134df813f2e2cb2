/*
 * Builds the week page: three kind check boxes, a grid of seven day tables, each with a button
 * that opens the day dialog, and Save. The boxes act as a single choice that sets the kind every
 * table paints. LoadPlan fills the tables from the data center's plan model once, in the
 * constructor. SavePlan rebuilds the model's weeks from the tables and writes them, and only a
 * successful save emits sig_save.
 */
#include "pages/recordplan/CRecordTimeWidget.h"

#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/CXmlBackupPeriod.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"
#include "pages/recordplan/CRecordTable.h"
#include "pages/recordplan/CTimeSect.h"
#include "widgets/CInformation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct DayRow
{
    const char *label;
    const char *key;
    const char *table;
    const char *button;
};
// Row d is day d throughout: the same index goes to FindWeek, AddWeek and the dialog's SetDay.
const DayRow kDays[CRecordTimeWidget::DAYS] = {
    {"labSun", "RecordPlan.Sunday", "tableSun", "btnSetSun"},
    {"labMon", "RecordPlan.Monday", "tableMon", "btnSetMon"},
    {"labTues", "RecordPlan.Tuesday", "tableTues", "btnSetTues"},
    {"labWed", "RecordPlan.Webnesday", "tableWed", "btnSetWed"},
    {"labThurs", "RecordPlan.Thursday", "tableThurs", "btnSetThurs"},
    {"labFri", "RecordPlan.Friday", "tableFri", "btnSetFri"},
    {"labSatur", "RecordPlan.Saturday", "tableSatur", "btnSetSatur"},
};

// Splits seconds of the day, e.g. 30600 gives 8, 30 and 0.
void FromSeconds(int seconds, int32_t *hour, int32_t *minute, int32_t *second)
{
    *hour = seconds / 3600;
    *minute = (seconds % 3600) / 60;
    *second = seconds % 60;
}
} // namespace

CRecordTimeWidget::CRecordTimeWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CRecordTimeWidget"));
    resize(647, 388);
    auto *column = new QVBoxLayout(this);
    auto *kinds = new QHBoxLayout;
    kinds->addStretch();
    m_ckbRegular = new QCheckBox(Tr("RecordPlan.Regular"), this);
    m_ckbRegular->setObjectName(QStringLiteral("ckbRegular"));
    m_ckbMD = new QCheckBox(Tr("RecordPlan.MD"), this);
    m_ckbMD->setObjectName(QStringLiteral("ckbMD"));
    m_ckbAlarm = new QCheckBox(Tr("RecordPlan.Alarm"), this);
    m_ckbAlarm->setObjectName(QStringLiteral("ckbAlarm"));
    for (QCheckBox *box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        kinds->addWidget(box);
    column->addLayout(kinds);

    auto *week = new QWidget(this);
    week->setObjectName(QStringLiteral("widget"));
    auto *grid = new QGridLayout(week);
    grid->setObjectName(QStringLiteral("gridLayout"));
    for (int d = 0; d < DAYS; ++d) {
        auto *label = new QLabel(Tr(kDays[d].key), week);
        label->setObjectName(QString::fromLatin1(kDays[d].label));
        label->setFixedHeight(23);
        m_tables[d] = new CRecordTable(week);
        m_tables[d]->setObjectName(QString::fromLatin1(kDays[d].table));
        m_tables[d]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_buttons[d] = new QPushButton(week);
        m_buttons[d]->setObjectName(QString::fromLatin1(kDays[d].button));
        m_buttons[d]->setFixedSize(18, 18);
        grid->addWidget(label, d, 0);
        grid->addWidget(m_tables[d], d, 1);
        grid->addWidget(m_buttons[d], d, 2);
        connect(m_buttons[d], &QPushButton::clicked, this, &CRecordTimeWidget::slot_setclick);
    }
    column->addWidget(week, 1);

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    m_btnSave = new QPushButton(Tr("RecordPlan.Save"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setMinimumSize(75, 23);
    footer->addWidget(m_btnSave);
    column->addLayout(footer);

    // Only the top table draws the ruler. The plan is loaded and the regular kind set before the
    // boxes are connected.
    m_tables[0]->m_bShowRuler = true;
    LoadPlan();
    m_ckbRegular->setChecked(true);
    SetDrawType(RecordPeriod::REGULAR);
    for (QCheckBox *box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        connect(box, &QCheckBox::clicked, this, &CRecordTimeWidget::slot_ckbclick);
    connect(m_btnSave, &QPushButton::clicked, this, &CRecordTimeWidget::slot_btnSaveclick);
}

void CRecordTimeWidget::SetDrawType(int type)
{
    for (CRecordTable *table : m_tables)
        table->m_nType = type;
}

void CRecordTimeWidget::slot_ckbclick()
{
    auto *clicked = qobject_cast<QCheckBox *>(sender());
    if (!clicked)
        return;
    // Re-checks the clicked box even when the click unchecked it, so one kind stays chosen.
    for (QCheckBox *box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        box->setChecked(box == clicked);
    SetDrawType(clicked == m_ckbRegular  ? RecordPeriod::REGULAR
                    : clicked == m_ckbMD ? RecordPeriod::MD
                                         : RecordPeriod::ALARM);
}

void CRecordTimeWidget::slot_setclick()
{
    for (int d = 0; d < DAYS; ++d) {
        // The day is found by which button sent the click; a call with no matching sender does
        // nothing.
        if (sender() == m_buttons[d]) {
            EditDay(d);
            return;
        }
    }
}

void CRecordTimeWidget::EditDay(int day)
{
    if (day < 0 || day >= DAYS)
        return;
    CTimeSect dialog;
    dialog.SetPeriods(m_tables[day]->m_periods);
    dialog.SetDay(day);
    // A cancelled dialog changes nothing. On accept, its periods are copied into every day it
    // reports chosen, not only the day it opened on.
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (int d = 0; d < DAYS; ++d) {
        if (!dialog.DayChosen(d))
            continue;
        for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i) {
            RecordPeriod &target = m_tables[d]->m_periods[i];
            // Each slot keeps its own reserved value; only times and kinds come from the dialog.
            const int32_t reserved = target.reserved;
            target = dialog.Periods()[i];
            target.reserved = reserved;
        }
        m_tables[d]->update();
    }
}

void CRecordTimeWidget::LoadPlan()
{
    CXmlBackupPeriodTimeManager *model = CDataCenter::GetInstance()->GetBackupPeriodManager();
    for (int d = 0; d < DAYS; ++d) {
        CXmlBackupWeek *week = model->FindWeek(d);
        if (!week)
            continue;
        int slot = 0;
        // Reads at most six periods per day into slots from 0 up, skipping those whose start
        // equals their end. Slots after the last one read are left as they were, and days the
        // model lacks keep their tables untouched.
        for (CXmlBackupPeriod *p = week->GetFirstPeriod(); p && slot < RECORD_PERIODS_PER_DAY;
             p = week->GetNextPeriod()) {
            if (p->StartTime == p->EndTime)
                continue;
            RecordPeriod &r = m_tables[d]->m_periods[slot++];
            FromSeconds(p->StartTime, &r.BeginHour, &r.BeginMin, &r.BeginSec);
            FromSeconds(p->EndTime, &r.EndHour, &r.EndMin, &r.EndSec);
            r.type = p->type;
        }
        m_tables[d]->update();
    }
}

bool CRecordTimeWidget::SavePlan()
{
    CXmlBackupPeriodTimeManager *model = CDataCenter::GetInstance()->GetBackupPeriodManager();
    // The weeks are cleared first, so the model afterwards holds only what the tables now show.
    model->ClearWeeks();
    for (int d = 0; d < DAYS; ++d) {
        CXmlBackupWeek *week = model->AddWeek(d);
        if (!week)
            continue;
        for (int j = 0; j < RECORD_PERIODS_PER_DAY; ++j) {
            const RecordPeriod &r = m_tables[d]->m_periods[j];
            const int64_t begin = r.BeginSeconds();
            const int64_t end = r.EndSeconds();
            // A slot is written only when it begins before it ends, under its index j; e.g. 08:30
            // to 10:00 goes as 30600 and 36000 with its kind bits.
            if (begin < end && !week->FindPeriod(j))
                week->AddPeriod(j, 2, static_cast<int>(begin), static_cast<int>(end), r.type);
        }
    }
    // A negative result from the model's Save counts as failure.
    return model->Save() >= 0;
}

void CRecordTimeWidget::slot_btnSaveclick()
{
    // On failure only the message shows; sig_save, which leads to the restart offer, is emitted
    // only after a successful save.
    if (!SavePlan()) {
        CInformation box;
        box.setText(Tr("RecordPlan.The record plan could not be saved."));
        box.exec();
        return;
    }
    emit sig_save();
}
