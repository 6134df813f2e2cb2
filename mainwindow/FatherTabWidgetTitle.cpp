// The main window's painted title strip: its events go to the strip's handler, which hands the
// window's own commands back.
#include "mainwindow/FatherTabWidget.h"

#include "app/CAppContext.h"
#include "mainwindow/CMainWindowMenu.h"
#include "mainwindow/CMainWindowTitle.h"
#include "mainwindow/CRecordProgram.h"
#include "mainwindow/CTitleStrip.h"
#include "widgets/CPUandRAM.h"

#include <QMouseEvent>
#include <QPainter>

// m_pRecord must already exist, because its client is handed to the menu. A settings click first
// emits sig_OpenSystemConfig and then opens the dialog through the menu.
void FatherTabWidget::InitTitleStrip()
{
    m_pTitle = new CMainWindowTitle(this, m_pNewPlayer);
    m_pMenu = new CMainWindowMenu(this, &m_pRecord->Client());
    connect(m_pTitle, &CMainWindowTitle::sig_TabListClicked, this, &FatherTabWidget::ShowMainTabList);
    connect(m_pTitle, &CMainWindowTitle::sig_AddTabClicked, this, &FatherTabWidget::RequestNewTab);
    connect(m_pTitle, &CMainWindowTitle::sig_CloseClicked, this, [this] { on_closeBtn_clicked(true, true); });
    connect(m_pTitle, &CMainWindowTitle::sig_SettingsClicked, this, [this] {
        emit sig_OpenSystemConfig();
        m_pMenu->OpenSystemConfig();
    });
    connect(m_pTitle, &CMainWindowTitle::sig_UserClicked, m_pMenu, &CMainWindowMenu::ShowMainMenu);
    // Below this the tab row and the icon row run into each other.
    setMinimumSize(CTitleStrip::MinimumWidth(true), 300);
    // The rule is appended to the existing style sheet, so earlier rules are kept. It shifts the
    // tab bar right by the title image's width, so a 200 px image gives left:200px and the tabs
    // start after the painted image.
    setStyleSheet(
        styleSheet()
        + QStringLiteral("FatherTabWidget::tab-bar{left:%1px;}").arg(CAppContext::GetInstance()->m_imgTitle.width()));
}

void FatherTabWidget::AddResourceGauge()
{
    CPUandRAM *gauge = m_pTitle->AddResourceGauge();
    connect(gauge, &CPUandRAM::sig_red, this, &FatherTabWidget::slo_red);
    connect(gauge, &CPUandRAM::sig_normal, this, &FatherTabWidget::slo_normal);
    connect(gauge, &CPUandRAM::sig_full, this, &FatherTabWidget::slot_full);
}

void FatherTabWidget::TimerUpdate()
{
    if (m_pTitle)
        m_pTitle->UpdateClock();
}

void FatherTabWidget::slo_red()
{
    m_pTitle->SetGaugeAlarm(true);
}

void FatherTabWidget::slo_normal()
{
    m_pTitle->SetGaugeAlarm(false);
}

void FatherTabWidget::slot_full(bool flag)
{
    m_pTitle->WarnResources(flag);
}

void FatherTabWidget::mouseMoveEvent(QMouseEvent *event)
{
    // A move the title strip takes, such as a drag, is not passed on to the base class.
    if (m_pTitle->Move(event))
        return;
    QTabWidget::mouseMoveEvent(event);
}

void FatherTabWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pTitle->Press(event);
    QTabWidget::mousePressEvent(event);
}

// The release is not passed to the base class.
void FatherTabWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_pTitle->Release();
}

void FatherTabWidget::leaveEvent(QEvent *)
{
    m_pTitle->Leave();
}

void FatherTabWidget::paintEvent(QPaintEvent *event)
{
    // The strip is painted only while at least one tab exists, and before the base class paints
    // over it.
    if (count() > 0) {
        QPainter painter(this);
        m_pTitle->Paint(painter);
    }
    QTabWidget::paintEvent(event);
}

void FatherTabWidget::resizeEvent(QResizeEvent *event)
{
    // The base class resizes first, so the clock is placed by the new size.
    CTabWindowBase::resizeEvent(event);
    if (m_pTitle)
        m_pTitle->PlaceClock();
}

void FatherTabWidget::RestartApplication()
{
    m_pMenu->RestartApplication();
}
