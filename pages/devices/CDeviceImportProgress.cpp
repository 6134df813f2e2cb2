/*
 * Runs the import's work in short time slices on the GUI thread, inside an event loop of its own,
 * and updates the bar between slices. Every way of closing the dialog leads to a single cancel
 * request. Run stores the cancel callback that RequestCancel uses up. While the work runs,
 * closeEvent, reject and the title bar's close all end there instead of closing.
 */
#include "pages/devices/CDeviceImportProgress.h"

#include "app/Tr.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Short enough that the window answers within a tenth of a second on a loaded machine.
int s_sliceMs = 30;
} // namespace

void CDeviceImportProgress::SetSliceMs(int ms)
{
    // A negative length becomes 0, which still gives each step a deadline, one already past.
    s_sliceMs = ms < 0 ? 0 : ms;
}

CDeviceImportProgress::CDeviceImportProgress(int maximum, QWidget *parent) : CTitleDialog(parent, true)
{
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("CDeviceImportProgressClass"));
    inner->setFixedSize(419, 110);
    m_pBar = new QProgressBar(inner);
    m_pBar->setObjectName(QStringLiteral("progressImport"));
    m_pBar->setGeometry(20, 25, 379, 23);
    m_pBar->setRange(0, maximum);
    m_pBar->setValue(0);
    m_pCancel = new QPushButton(Tr("Device.Cancel"), inner);
    m_pCancel->setObjectName(QStringLiteral("btnCancel"));
    m_pCancel->setGeometry(320, 75, 75, 23);
    contentLayout->addWidget(inner);
    setTitle(Tr("Device.Device Import"));
    setWindowModality(Qt::ApplicationModal);
    connect(m_pCancel, &QPushButton::clicked, this, &CDeviceImportProgress::RequestCancel);
}

CDeviceImportProgress::~CDeviceImportProgress() = default;

void CDeviceImportProgress::Run(const Step &step, const Progress &progress, const std::function<void()> &cancel)
{
    m_cancel = cancel;
    // The first slice runs before the dialog shows, so work that ends inside it never flashes a
    // window.
    if (!step(QDeadlineTimer(s_sliceMs))) {
        m_cancel = nullptr;
        return;
    }
    QEventLoop loop;
    QTimer slices;
    // A zero interval fires whenever the event loop is idle, so paint and input events are handled
    // between two slices.
    slices.setInterval(0);
    connect(&slices, &QTimer::timeout, &loop, [&] {
        if (!step(QDeadlineTimer(s_sliceMs))) {
            slices.stop();
            loop.quit();
            return;
        }
        m_pBar->setValue(progress());
    });
    m_pBar->setValue(progress());
    m_bRunning = true;
    show();
    slices.start();
    loop.exec();
    m_bRunning = false;
    m_cancel = nullptr;
    hide();
}

void CDeviceImportProgress::RequestCancel()
{
    if (!m_cancel)
        return;
    // Cleared before the call, so a close or click that the callback itself causes finds nothing
    // left to call.
    const std::function<void()> cancel = m_cancel;
    m_cancel = nullptr;
    m_pCancel->setEnabled(false);
    cancel();
}

void CDeviceImportProgress::slot_Closewindow()
{
    RequestCancel();
}

void CDeviceImportProgress::reject()
{
    RequestCancel();
}

void CDeviceImportProgress::closeEvent(QCloseEvent *event)
{
    // Stays while the work runs: a cancel may still delete what was added.
    if (!m_bRunning) {
        CTitleDialog::closeEvent(event);
        return;
    }
    event->ignore();
    RequestCancel();
}
