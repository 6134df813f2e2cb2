/*
 * Builds the clip dialog's form inside the title dialog's content area. On the download button it
 * rewrites clipFile's start and end from the two time edits, keeping the day of its old start
 * time. It accepts only when start comes before end.
 */
#include "pages/playback/CTimeClipDialog.h"

#include "app/Tr.h"

#include <QDateTime>
#include <cstring>

namespace {
// Joins a date and a time of day in local time and returns the seconds since the epoch.
quvo_time_t OnDay(const QDate &day, const QTime &time)
{
    return quvo_time_t(QDateTime(day, time).toSecsSinceEpoch());
}
} // namespace

CTimeClipDialog::CTimeClipDialog(QWidget *parent) : CTitleDialog(parent, true)
{
    std::memset(&clipFile, 0, sizeof clipFile);
    auto *container = new QDialog;
    form.setupUi(container);
    contentLayout->addWidget(container);
    setTitle(Tr("PlayBack.Time Clip"));
    form.labStartTime->setText(Tr("PlayBack.Start Time"));
    form.labEndTime->setText(Tr("PlayBack.Finsh Time"));
    form.btnDownSeleted->setText(Tr("PlayBack.Download"));
    form.labHint->clear();
    connect(form.btnDownSeleted, &QPushButton::clicked, this, &CTimeClipDialog::btnDownSeleted_click);
}

CTimeClipDialog::~CTimeClipDialog() = default;

void CTimeClipDialog::btnDownSeleted_click()
{
    // The day has to be read before the next line overwrites tStart, so both ends land on the
    // caller's day.
    const QDate day = QDateTime::fromSecsSinceEpoch(clipFile.tStart).date();
    clipFile.tStart = OnDay(day, form.StartTimeEdit->time());
    clipFile.tEnd = OnDay(day, form.EndTimeEdit->time());
    // Equal times are rejected too. The dialog then stays open with the hint, and clipFile keeps
    // the new times.
    if (clipFile.tStart < clipFile.tEnd) {
        accept();
        return;
    }
    form.labHint->setText(Tr("PlayBack.Start time is greater than or equal to the end time!"));
}
