#pragma once

#include "core/CMyThread.h"
#include "platform/os/OsSystemLoad.h"

#include <QPixmap>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QTimer;
class QVBoxLayout;

// The title bar's pop-up gauge: processor and memory load of the machine, refreshed every
// second, and warnings when the program's own memory or the processor stays too high.
class CPUandRAM : public QWidget
{
    Q_OBJECT
public:
    // The form's widgets, named as the main window's style sheets know them.
    struct Form
    {
        QVBoxLayout *verticalLayout = nullptr;
        QHBoxLayout *horizontalLayout = nullptr;
        QHBoxLayout *horizontalLayout_2 = nullptr;
        QLabel *labCPU = nullptr;
        QProgressBar *pgbCPU = nullptr;
        QLabel *labncpu = nullptr;
        QLabel *labRAM = nullptr;
        QProgressBar *pgbRAM = nullptr;
        QLabel *labnram = nullptr;
    };

    static constexpr int kHighProgramMemoryMb = 700;

    explicit CPUandRAM(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                       const OsSystemLoad &source = OsSystemLoad());
    ~CPUandRAM() override;

    // Stops the refreshes and ends the sampling thread (waits for it).
    void stopSampling();

    // The refresh and sampling intervals of every gauge made afterwards (tests lengthen them).
    static void SetIntervals(int updateMs, int sampleMs);

    bool hasForm() const { return m_form.labCPU != nullptr; }
    const Form &form() const { return m_form; }
    int programMemoryMb() const { return m_programMemoryMb.load(); }
    bool isRunning() const { return m_running; }

    // Processor load in percent for the times given, against the previous sample.
    double cpuFromTimes(uint64_t idle, uint64_t kernel, uint64_t user);

    int m_nMemoryHigh = 0;
    int m_nCpuHigh = 0;

signals:
    void sig_normal();
    void sig_red();
    void sig_full(bool memory);

public slots:
    void TimerUpdate();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    double sampleCpu();
    static void SamplingProc(intptr_t arg);
    void SamplingLoop();
    static void StyleBar(QProgressBar *bar, int load, bool memory);

    Form m_form;
    OsSystemLoad m_source;
    QTimer *m_updateTimer = nullptr;
    bool m_running = false;
    double m_lastCpu = 0;
    std::atomic<int> m_programMemoryMb{0};
    CMyThread m_samplingThread;
    std::mutex m_stopLock;
    std::condition_variable m_stopWake;
    bool m_stopSampling = false;
    uint64_t m_prevIdle = 0;
    uint64_t m_prevKernel = 0;
    uint64_t m_prevUser = 0;
    int m_sampleMs = 1000;
    QPixmap m_background;
};
