/*
 * Builds the period form that subclasses share: six rows of begin and end time edits, a day box
 * group with copy-all, and OK and Cancel. A subclass passes its extra column count and body size,
 * fills the rows with ShowSection, names the source day with SetDay and implements StoreSections.
 * OK calls StoreSections only after every section passes the begin-before-end check. m_bDays
 * mirrors the day boxes and is kept in step by slot_CheckAll and slot_buttonClicked. ToEndTime
 * turns a typed 23:59 into hour 24 for storing, and ShowSection turns a stored hour 24 back into
 * 23:59:59.
 */
#include "pages/events/CPeriodDayDialog.h"

#include "app/Tr.h"
#include "widgets/CInformation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTime>
#include <QTimeEdit>

namespace {
// The day boxes in the order of their ids, 0 Sunday to 6 Saturday.
const char *const kDayBoxNames[CPeriodDayDialog::DAYS] = {"m_ckSun",  "m_skMon", "m_cktue", "m_ckwed",
                                                          "m_cksurs", "m_ckfr",  "m_cksat"};
} // namespace

CPeriodDayDialog::CPeriodDayDialog(QWidget *parent, int extraColumns, const QSize &bodySize)
    : CTitleDialog(parent, true)
{
    m_body = new QWidget(this);
    m_body->setFixedSize(bodySize);
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(11, 11, 11, 11);
    m_grid->setSpacing(6);
    // Columns 0 to 3 hold the section label, the begin time, the separator and the end time. With
    // extras, column 4 is a fixed 20-pixel gap; for 2 extras, they use columns 5 and 6, and the
    // group box and buttons span 7 columns.
    m_firstExtraColumn = extraColumns > 0 ? 5 : 4;
    const int columns = m_firstExtraColumn + extraColumns;
    if (extraColumns > 0)
        m_grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 4);
    m_lbStart = new QLabel(m_body);
    m_lbStop = new QLabel(m_body);
    m_grid->addWidget(m_lbStart, 0, 1);
    m_grid->addWidget(m_lbStop, 0, 3);
    for (int i = 0; i < SECTIONS; ++i) {
        m_lbSect[i] = new QLabel(m_body);
        m_edbeg[i] = new QTimeEdit(m_body);
        m_edend[i] = new QTimeEdit(m_body);
        m_edbeg[i]->setObjectName(QStringLiteral("m_edbeg%1").arg(i + 1));
        m_edend[i]->setObjectName(QStringLiteral("m_edend%1").arg(i + 1));
        m_edbeg[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_edend[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_grid->addWidget(m_lbSect[i], i + 1, 0);
        m_grid->addWidget(m_edbeg[i], i + 1, 1);
        m_grid->addWidget(new QLabel(QString::fromUtf8("\xE2\x80\x94\xE2\x80\x94"), m_body), i + 1, 2, Qt::AlignCenter);
        m_grid->addWidget(m_edend[i], i + 1, 3);
    }
    auto *groupBox = new QGroupBox(m_body);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *days = new QGridLayout(groupBox);
    m_copyall_checkbox = new QCheckBox(groupBox);
    m_copyall_checkbox->setObjectName(QStringLiteral("m_copyall_checkbox"));
    days->addWidget(m_copyall_checkbox, 0, 0, 1, 4);
    m_pDayGroup = new QButtonGroup(this);
    m_pDayGroup->setExclusive(false);
    // A box's group id is its day index, which lets slot_buttonClicked index m_bDays directly.
    // Days 0 to 3 fill the first row of the group box and days 4 to 6 the second.
    for (int d = 0; d < DAYS; ++d) {
        m_dayBoxes[d] = new QCheckBox(groupBox);
        m_dayBoxes[d]->setObjectName(QString::fromLatin1(kDayBoxNames[d]));
        days->addWidget(m_dayBoxes[d], d < 4 ? 1 : 2, d < 4 ? d : d - 4);
        m_pDayGroup->addButton(m_dayBoxes[d], d);
    }
    m_grid->addWidget(groupBox, 7, 0, 1, columns);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOk = new QPushButton(m_body);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel = new QPushButton(m_body);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {m_btnOk, m_btnCancel}) {
        button->setMinimumWidth(70);
        button->setMaximumWidth(80);
        buttons->addWidget(button);
    }
    m_grid->addLayout(buttons, 8, 0, 1, columns);
    contentLayout->addWidget(m_body);

    connect(m_btnOk, &QPushButton::clicked, this, &CPeriodDayDialog::slot_onBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CPeriodDayDialog::slot_onBtnCancel);
    connect(m_copyall_checkbox, &QCheckBox::clicked, this, &CPeriodDayDialog::slot_CheckAll);
    connect(m_pDayGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CPeriodDayDialog::slot_buttonClicked);
    // Texts are set after every widget exists, since InitTexts writes to all of them.
    InitTexts();
}

void CPeriodDayDialog::InitTexts()
{
    m_lbStart->setText(Tr("RecordPlan.StartTime"));
    m_lbStop->setText(Tr("RecordPlan.StopTime"));
    const QString sections[SECTIONS] = {Tr("RecordPlan.Sect_1"), Tr("RecordPlan.Sect_2"), Tr("RecordPlan.Sect_3"),
                                        Tr("RecordPlan.Sect_4"), Tr("RecordPlan.Sect_5"), Tr("RecordPlan.Sect_6")};
    for (int i = 0; i < SECTIONS; ++i)
        m_lbSect[i]->setText(sections[i]);
    m_copyall_checkbox->setText(Tr("RecordPlan.CopyAll"));
    const QString days[DAYS] = {Tr("RecordPlan.Sunday"),    Tr("RecordPlan.Monday"),   Tr("RecordPlan.Tuesday"),
                                Tr("RecordPlan.Webnesday"), Tr("RecordPlan.Thursday"), Tr("RecordPlan.Friday"),
                                Tr("RecordPlan.Saturday")};
    for (int d = 0; d < DAYS; ++d)
        m_dayBoxes[d]->setText(days[d]);
    m_btnOk->setText(Tr("RecordPlan.OK"));
    m_btnCancel->setText(Tr("RecordPlan.Cancel"));
}

// A stored hour of 24 shows as 23:59:59. Any other time QTime rejects, such as a minute of 60,
// shows as 00:00:00. `section` is not range-checked.
void CPeriodDayDialog::ShowSection(int section, int beginHour, int beginMin, int beginSec, int endHour, int endMin,
                                   int endSec)
{
    auto shown = [](int hour, int minute, int second) {
        if (hour >= 24)
            return QTime(23, 59, 59);
        const QTime time(hour, minute, second);
        return time.isValid() ? time : QTime(0, 0, 0);
    };
    m_edbeg[section]->setTime(shown(beginHour, beginMin, beginSec));
    m_edend[section]->setTime(shown(endHour, endMin, endSec));
}

// An out-of-range day is ignored. The source day's box is checked and disabled so it cannot be
// unticked, and m_nDay makes copy-all skip it.
void CPeriodDayDialog::SetDay(int day)
{
    if (day < 0 || day >= DAYS)
        return;
    m_nDay = day;
    m_dayBoxes[day]->setChecked(true);
    m_dayBoxes[day]->setEnabled(false);
    m_bDays[day] = true;
    EnableOtherDays(day);
}

void CPeriodDayDialog::EnableOtherDays(int day)
{
    for (int d = 0; d < DAYS; ++d) {
        if (d != day)
            m_dayBoxes[d]->setEnabled(true);
    }
}

// Every day but the source day follows the copy-all box, in both its boxes and m_bDays; the source
// day stays chosen.
void CPeriodDayDialog::slot_CheckAll()
{
    const bool all = m_copyall_checkbox->isChecked();
    for (int d = 0; d < DAYS; ++d) {
        if (d == m_nDay)
            continue;
        m_dayBoxes[d]->setChecked(all);
        m_bDays[d] = all;
    }
    EnableOtherDays(m_nDay);
}

// Copy-all shows checked only when the clicked box is checked and every entry of m_bDays is true.
// An id outside 0 to 6 is ignored.
void CPeriodDayDialog::slot_buttonClicked(QAbstractButton *button)
{
    const int id = m_pDayGroup->id(button);
    if (id < 0 || id >= DAYS)
        return;
    m_bDays[id] = button->isChecked();
    bool all = button->isChecked();
    for (bool chosen : m_bDays)
        all = all && chosen;
    m_copyall_checkbox->setChecked(all);
}

// 23:59:30 becomes 24:00:00, while 12:30:15 passes through unchanged. Only the hour and minute are
// tested, so 23:59:00 ends the day as well.
void CPeriodDayDialog::ToEndTime(int hour, int minute, int second, int *outHour, int *outMinute, int *outSecond)
{
    const bool endOfDay = hour == 23 && minute == 59;
    *outHour = endOfDay ? 24 : hour;
    *outMinute = endOfDay ? 0 : minute;
    *outSecond = endOfDay ? 0 : second;
}

// A section whose begin equals its end passes. The first section that ends before it begins shows
// a modal message and leaves the dialog open, with nothing stored.
void CPeriodDayDialog::slot_onBtnOk()
{
    for (int i = 0; i < SECTIONS; ++i) {
        if (m_edbeg[i]->time() > m_edend[i]->time()) {
            CInformation box;
            box.setText(Tr("RecordPlan.The begin time should smaller than the end time"));
            box.exec();
            return;
        }
    }
    if (StoreSections())
        accept();
}

void CPeriodDayDialog::slot_onBtnCancel()
{
    reject();
}
