// The main window's record-program operations and the resource gauge's warnings.
#include "mainwindow/FatherTabWidget.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "widgets/CHintDialog.h"
#include "widgets/CPUandRAM.h"

#include <QPointer>

void FatherTabWidget::StartBackUpProcess(bool bTimeRecord)
{
    if (CAppContext::GetInstance()->m_nRecordProcState == 0)
        m_client.StartBackupProgram(bTimeRecord);
    emit sig_BackStatusChange();
}

void FatherTabWidget::PauseBackUp()
{
    if (CAppContext::GetInstance()->m_nRecordProcState == 2)
        m_client.SendPause();
    emit sig_BackStatusChange();
}

void FatherTabWidget::ResumeBackUp()
{
    const int state = CAppContext::GetInstance()->m_nRecordProcState;
    if (state != 0 && state != 2)
        m_client.SendStart();
    emit sig_BackStatusChange();
}

void FatherTabWidget::BackStatusChange()
{
    emit sig_BackStatusChange();
}

void FatherTabWidget::slot_SendBackUpProgress(int nType)
{
    switch (nType) {
    case 0:
    case 2: m_client.StartBackupProgram(true); break;
    case 1: m_client.SendPause(); break;
    case 3: m_client.SendQuit(); break;
    case 4: m_client.SendRestart(); break;
    default: break;
    }
}

void FatherTabWidget::slo_red()
{
    SetGaugeAlarm(true);
}

void FatherTabWidget::slo_normal()
{
    SetGaugeAlarm(false);
}

void FatherTabWidget::slot_full(bool flag)
{
    if (!m_bResourceWarning || !m_pCpuGauge)
        return;
    ShowResourceGauge(false);
    auto *hint = new CHintDialog(this);
    hint->setContent(CInitLanguage::GetInstance()->translate(
                         flag ? QStringLiteral("Main.Excessive RAM will cause program exceptions.")
                              : QStringLiteral("Main.Excessive CPU will cause program exceptions.")),
                     2);
    connect(hint, &CHintDialog::sig_hintbutton_click, this, &FatherTabWidget::slot_hintbutton_click);
    // The gauge a warning shows may never have had focus to lose: it goes with its toast.
    QPointer<CPUandRAM> gauge = m_pCpuGauge;
    connect(hint, &QObject::destroyed, this, [gauge] {
        if (gauge)
            gauge->hide();
    });
    hint->showHint();
}

void FatherTabWidget::slot_hintbutton_click()
{
    m_bResourceWarning = false;
    if (m_pCpuGauge)
        m_pCpuGauge->hide();
}

void FatherTabWidget::ShowResourceGauge(bool focus)
{
    if (!m_pCpuGauge)
        return;
    // Under the gauge icon of the title strip.
    const QImage &cpu = CAppContext::GetInstance()->m_imgCpu;
    const QPoint origin = geometry().topLeft();
    m_pCpuGauge->move(origin.x() + width() - 130 + (cpu.width() - m_pCpuGauge->width()) / 2,
                      origin.y() + cpu.height() + 5);
    m_pCpuGauge->show();
    if (focus)
        m_pCpuGauge->setFocus();
}
