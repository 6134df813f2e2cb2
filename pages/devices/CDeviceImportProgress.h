#pragma once

#include "widgets/CTitleDialog.h"

#include <functional>

class QDeadlineTimer;
class QProgressBar;
class QPushButton;

// The progress of the device list import, done in slices on the GUI thread: a bar and a Cancel
// button; the title bar's close and Escape cancel too. Between two slices the window paints and
// answers; while it shows, the dialog is modal.
class CDeviceImportProgress : public CTitleDialog
{
    Q_OBJECT
public:
    // Works on until the deadline; false once the work has ended.
    using Step = std::function<bool(const QDeadlineTimer &)>;
    // 0 .. `maximum` of the bar.
    using Progress = std::function<int()>;

    explicit CDeviceImportProgress(int maximum, QWidget *parent = nullptr);
    ~CDeviceImportProgress() override;

    // Runs `step` slice after slice until the work ends, in an event loop of its own; shows the
    // dialog once the first slice has left work to do. `cancel` is called at most once.
    void Run(const Step &step, const Progress &progress, const std::function<void()> &cancel);

    // Length of one slice; tests make it 0 so that every import takes many slices.
    static void SetSliceMs(int ms);

    QProgressBar *bar() const { return m_pBar; }
    QPushButton *cancelButton() const { return m_pCancel; }

public slots:
    void slot_Closewindow() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void RequestCancel();

    QProgressBar *m_pBar = nullptr;
    QPushButton *m_pCancel = nullptr;
    std::function<void()> m_cancel;
    bool m_bRunning = false;
};
