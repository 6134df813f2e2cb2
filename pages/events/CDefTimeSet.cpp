#include "pages/events/CDefTimeSet.h"

#include "app/CInitLanguage.h"
#include "pages/events/CTimeWidget.h"
#include "widgets/CInformation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>

namespace {
QString Tr(const QString &key)
{
    return CInitLanguage::GetInstance()->translate(key);
}

QTime ShownTime(int hour, int minute, int second)
{
    // A time edit cannot show 24:00:00.
    if (hour >= 24)
        return QTime(23, 59, 59);
    const QTime time(hour, minute, second);
    return time.isValid() ? time : QTime(0, 0, 0);
}

// The day boxes in the order of their ids, 0 Sunday to 6 Saturday.
const char *const kDayBoxNames[DEFENCE_DAYS] = {"m_ckSun",  "m_skMon", "m_cktue", "m_ckwed",
                                                "m_cksurs", "m_ckfr",  "m_cksat"};
const char *const kDayKeys[DEFENCE_DAYS] = {"RecordPlan.Sunday",    "RecordPlan.Monday",   "RecordPlan.Tuesday",
                                            "RecordPlan.Webnesday", "RecordPlan.Thursday", "RecordPlan.Friday",
                                            "RecordPlan.Saturday"};
} // namespace

CDefTimeSet::CDefTimeSet(QWidget *parent) : CTitleDialog(parent, true)
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("CDefTimeSetBody"));
    body->setFixedSize(314, 330);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    m_lbStart = new QLabel(body);
    m_lbStop = new QLabel(body);
    grid->addWidget(m_lbStart, 0, 1);
    grid->addWidget(m_lbStop, 0, 3);
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        m_lbSect[i] = new QLabel(body);
        m_edbeg[i] = new QTimeEdit(body);
        m_edend[i] = new QTimeEdit(body);
        m_edbeg[i]->setObjectName(QStringLiteral("m_edbeg%1").arg(i + 1));
        m_edend[i]->setObjectName(QStringLiteral("m_edend%1").arg(i + 1));
        m_edbeg[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_edend[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        grid->addWidget(m_lbSect[i], i + 1, 0);
        grid->addWidget(m_edbeg[i], i + 1, 1);
        grid->addWidget(new QLabel(QString::fromUtf8("\xE2\x80\x94\xE2\x80\x94"), body), i + 1, 2, Qt::AlignCenter);
        grid->addWidget(m_edend[i], i + 1, 3);
    }
    auto *groupBox = new QGroupBox(body);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *days = new QGridLayout(groupBox);
    m_copyall_checkbox = new QCheckBox(groupBox);
    m_copyall_checkbox->setObjectName(QStringLiteral("m_copyall_checkbox"));
    days->addWidget(m_copyall_checkbox, 0, 0, 1, 4);
    m_pDayGroup = new QButtonGroup(this);
    m_pDayGroup->setExclusive(false);
    for (int d = 0; d < DEFENCE_DAYS; ++d) {
        m_dayBoxes[d] = new QCheckBox(groupBox);
        m_dayBoxes[d]->setObjectName(QString::fromLatin1(kDayBoxNames[d]));
        days->addWidget(m_dayBoxes[d], d < 4 ? 1 : 2, d < 4 ? d : d - 4);
        m_pDayGroup->addButton(m_dayBoxes[d], d);
    }
    grid->addWidget(groupBox, 7, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOk = new QPushButton(body);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel = new QPushButton(body);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {m_btnOk, m_btnCancel}) {
        button->setMinimumWidth(70);
        button->setMaximumWidth(80);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 8, 0, 1, 4);
    contentLayout->addWidget(body);

    setTitle(Tr(QStringLiteral("EventCfg.Defence Time")));
    connect(m_btnOk, &QPushButton::clicked, this, &CDefTimeSet::slot_onBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDefTimeSet::slot_onBtnCancel);
    connect(m_copyall_checkbox, &QCheckBox::clicked, this, &CDefTimeSet::slot_CheckAll);
    connect(m_pDayGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CDefTimeSet::slot_buttonClicked);
    InitTexts();
}

void CDefTimeSet::InitTexts()
{
    m_lbStart->setText(Tr(QStringLiteral("RecordPlan.StartTime")));
    m_lbStop->setText(Tr(QStringLiteral("RecordPlan.StopTime")));
    const QString sections[DEFENCE_PERIODS_PER_DAY] = {
        Tr(QStringLiteral("RecordPlan.Sect_1")), Tr(QStringLiteral("RecordPlan.Sect_2")),
        Tr(QStringLiteral("RecordPlan.Sect_3")), Tr(QStringLiteral("RecordPlan.Sect_4")),
        Tr(QStringLiteral("RecordPlan.Sect_5")), Tr(QStringLiteral("RecordPlan.Sect_6"))};
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i)
        m_lbSect[i]->setText(sections[i]);
    m_copyall_checkbox->setText(Tr(QStringLiteral("RecordPlan.CopyAll")));
    for (int d = 0; d < DEFENCE_DAYS; ++d)
        m_dayBoxes[d]->setText(Tr(QString::fromLatin1(kDayKeys[d])));
    m_btnOk->setText(Tr(QStringLiteral("RecordPlan.OK")));
    m_btnCancel->setText(Tr(QStringLiteral("RecordPlan.Cancel")));
}

void CDefTimeSet::SetPeriods(const DefencePeriod *periods)
{
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        m_periods[i] = periods[i];
        m_edbeg[i]->setTime(ShownTime(periods[i].BeginHour, periods[i].BeginMin, periods[i].BeginSec));
        m_edend[i]->setTime(ShownTime(periods[i].EndHour, periods[i].EndMin, periods[i].EndSec));
    }
}

void CDefTimeSet::SetDay(int day)
{
    if (day < 0 || day >= DEFENCE_DAYS)
        return;
    m_nDay = day;
    m_dayBoxes[day]->setChecked(true);
    m_dayBoxes[day]->setEnabled(false);
    m_bDays[day] = true;
    EnableOtherDays(day);
}

void CDefTimeSet::EnableOtherDays(int day)
{
    for (int d = 0; d < DEFENCE_DAYS; ++d) {
        if (d != day)
            m_dayBoxes[d]->setEnabled(true);
    }
}

void CDefTimeSet::slot_CheckAll()
{
    const bool all = m_copyall_checkbox->isChecked();
    for (int d = 0; d < DEFENCE_DAYS; ++d) {
        if (d == m_nDay)
            continue;
        m_dayBoxes[d]->setChecked(all);
        m_bDays[d] = all;
    }
    EnableOtherDays(m_nDay);
}

void CDefTimeSet::slot_buttonClicked(QAbstractButton *button)
{
    const int id = m_pDayGroup->id(button);
    if (id < 0 || id >= DEFENCE_DAYS)
        return;
    m_bDays[id] = button->isChecked();
    bool all = button->isChecked();
    for (bool chosen : m_bDays)
        all = all && chosen;
    m_copyall_checkbox->setChecked(all);
}

DefencePeriod CDefTimeSet::ToEndTime(int hour, int minute, int second)
{
    if (hour == 23 && minute == 59)
        return DefencePeriod{0, 0, 0, 24, 0, 0};
    return DefencePeriod{0, 0, 0, hour, minute, second};
}

void CDefTimeSet::slot_onBtnOk()
{
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        if (m_edbeg[i]->time() > m_edend[i]->time()) {
            CInformation box;
            box.setText(Tr(QStringLiteral("RecordPlan.The begin time should smaller than the end time")));
            box.exec();
            return;
        }
    }
    DefencePeriod typed[DEFENCE_PERIODS_PER_DAY];
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        const QTime b = m_edbeg[i]->time();
        const QTime e = m_edend[i]->time();
        typed[i] = ToEndTime(e.hour(), e.minute(), e.second());
        typed[i].BeginHour = b.hour();
        typed[i].BeginMin = b.minute();
        typed[i].BeginSec = b.second();
        // An empty section stays empty, whatever its end was turned into.
        if (b == e)
            typed[i] = DefencePeriod();
    }
    CTimeWidget::MergePeriods(typed);
    std::copy(typed, typed + DEFENCE_PERIODS_PER_DAY, m_periods);
    accept();
}

void CDefTimeSet::slot_onBtnCancel()
{
    reject();
}
