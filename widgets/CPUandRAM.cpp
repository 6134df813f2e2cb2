/*
 * Shows the machine's processor and memory load in two vertical bars. A GUI timer samples
 * processor times and memory load on each refresh, while a separate thread reads the program's own
 * memory into an atomic. Processor load comes from the differences between successive ReadTimes
 * calls, so the constructor stores a first reading as the baseline. TimerUpdate colours the bars
 * and emits sig_red or sig_normal on every refresh, and sig_full after runs of high readings.
 * stopSampling, run from the destructor, wakes the thread through the condition variable and waits
 * for it to end.
 */
#include "widgets/CPUandRAM.h"

#include "app/CAppContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

namespace {

// Read once by each gauge: the sample interval at construction and the update interval when the
// timer starts. SetIntervals therefore changes only gauges built later.
std::atomic<int> g_updateMs{1000};
std::atomic<int> g_sampleMs{1000};

const char *const kBarRed =
    "QProgressBar {background-color:transparent;border-radius: 1px;}QProgressBar::chunk {background-color: red;}";
const char *const kBarYellow =
    "QProgressBar {background-color:transparent;border-radius: 1px;}QProgressBar::chunk {background-color: yellow;}";
const char *const kBarGreen =
    "QProgressBar {background-color:transparent;border-radius: 1px;}QProgressBar::chunk {background-color: green;}";
const char *const kBarMemoryGreen = "QProgressBar {background-color:transparent;border-radius: "
                                    "1px;}QProgressBar::chunk {background-color: #1ff474;}";

QLabel *NewLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFocusPolicy(Qt::NoFocus);
    label->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    return label;
}

QProgressBar *NewBar(QWidget *parent, const char *name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setOrientation(Qt::Vertical);
    bar->setMaximumSize(10, 30);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setInvertedAppearance(false);
    // Placeholder value until the first TimerUpdate sets the real one.
    bar->setValue(24);
    return bar;
}

} // namespace

CPUandRAM::CPUandRAM(QWidget *parent, Qt::WindowFlags flags, const OsSystemLoad &source)
    : QWidget(parent, flags), m_source(source), m_sampleMs(g_sampleMs.load())
{
    // Repaints the background once a second, whether or not the form gets built.
    auto *repaint = new QTimer(this);
    connect(repaint, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    repaint->start(1000);

    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
    const bool timesReadable = m_source.ReadTimes(&idle, &kernel, &user);
    if (timesReadable) {
        m_prevIdle = idle;
        m_prevKernel = kernel;
        m_prevUser = user;
    }
    // Set even when the gauge stays empty, so isRunning is true until stopSampling.
    m_running = true;
    // Without the machine's figures the gauge stays an empty widget and warns of nothing.
    if (!timesReadable || m_source.MemoryLoad() < 0)
        return;

    // hasForm becomes true here, so TimerUpdate does work only from this point on.
    buildForm();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::Popup | Qt::ToolTip);
    // The first refresh happens at once rather than after one interval; its processor figure is
    // measured against the baseline stored above.
    TimerUpdate();
    m_updateTimer = new QTimer(this);
    connect(m_updateTimer, &QTimer::timeout, this, &CPUandRAM::TimerUpdate);
    m_updateTimer->start(g_updateMs.load());
    setAttribute(Qt::WA_TranslucentBackground);

    const QString background =
        CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/TabImages/menu_background.png");
    // If the image fails to load, the widget keeps the 150 x 88 size that buildForm gave it.
    if (m_background.load(background))
        resize(m_background.size());
    setStyleSheet(QStringLiteral("QDialog{border:none;background-color:transparent;border-image:url(") + background
                  + QStringLiteral(");}QLabel{border:0px solid ;background-color:transparent;color:#EEEEEE}"));
    setFocusPolicy(Qt::StrongFocus);
    m_nCpuHigh = 0;
    m_programMemoryMb = 0;

    // The thread gets this pointer as an integer and SamplingProc casts it back, so the thread
    // must end before the gauge is destroyed; the destructor's stopSampling waits for that.
    m_samplingThread.setCallback(SamplingProc, reinterpret_cast<intptr_t>(this));
    m_samplingThread.start(QThread::InheritPriority);
}

CPUandRAM::~CPUandRAM()
{
    stopSampling();
}

void CPUandRAM::SetIntervals(int updateMs, int sampleMs)
{
    g_updateMs = updateMs;
    g_sampleMs = sampleMs;
}

void CPUandRAM::buildForm()
{
    resize(150, 88);
    setFocusPolicy(Qt::StrongFocus);
    m_form.verticalLayout = new QVBoxLayout(this);
    m_form.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_form.verticalLayout->setSpacing(6);
    m_form.verticalLayout->setContentsMargins(11, 11, 11, 11);

    m_form.horizontalLayout = new QHBoxLayout();
    m_form.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_form.horizontalLayout->setSpacing(0);
    m_form.labCPU = NewLabel(this, "labCPU", QStringLiteral("CPU"));
    m_form.pgbCPU = NewBar(this, "pgbCPU");
    m_form.labncpu = NewLabel(this, "labncpu", QStringLiteral("24"));
    m_form.horizontalLayout->addWidget(m_form.labCPU);
    m_form.horizontalLayout->addWidget(m_form.pgbCPU);
    m_form.horizontalLayout->addWidget(m_form.labncpu);

    m_form.horizontalLayout_2 = new QHBoxLayout();
    m_form.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_form.horizontalLayout_2->setSpacing(0);
    m_form.labRAM = NewLabel(this, "labRAM", QStringLiteral("RAM"));
    m_form.pgbRAM = NewBar(this, "pgbRAM");
    m_form.pgbRAM->setMinimumSize(0, 0);
    m_form.labnram = NewLabel(this, "labnram", QStringLiteral("24"));
    m_form.horizontalLayout_2->addWidget(m_form.labRAM);
    m_form.horizontalLayout_2->addWidget(m_form.pgbRAM);
    m_form.horizontalLayout_2->addWidget(m_form.labnram);

    m_form.verticalLayout->addLayout(m_form.horizontalLayout);
    m_form.verticalLayout->addLayout(m_form.horizontalLayout_2);
}

void CPUandRAM::stopSampling()
{
    // m_updateTimer is null for a gauge that never built its form.
    if (m_updateTimer && m_updateTimer->isActive())
        m_updateTimer->stop();
    m_running = false;
    {
        // The flag is written under the lock, so the loop's wait cannot miss it between checking
        // the predicate and going to sleep.
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopSampling = true;
    }
    m_stopWake.notify_all();
    // The loop writes into this gauge: it must have ended before the gauge goes.
    m_samplingThread.waitForEnd();
}

double CPUandRAM::cpuFromTimes(uint64_t idle, uint64_t kernel, uint64_t user)
{
    // Unsigned differences from the previous sample; the first call measures from the baseline
    // taken in the constructor.
    const uint64_t dIdle = idle - m_prevIdle;
    const uint64_t dKernel = kernel - m_prevKernel;
    const uint64_t dUser = user - m_prevUser;
    m_prevIdle = idle;
    m_prevKernel = kernel;
    m_prevUser = user;
    double result = 0;
    // Busy time is kernel plus user minus idle, so idle time is counted inside the kernel figure.
    // Example: dIdle 600, dKernel 800, dUser 200 gives total 1000, busy 400 and p = 40.5, which
    // TimerUpdate truncates to 40.
    const uint64_t total = dKernel + dUser;
    // No time passed since the previous sample: nothing to divide, the load shows 0.
    if (total != 0) {
        const double busy = static_cast<double>(total) - static_cast<double>(dIdle);
        const double p = busy / static_cast<double>(total) * 100.0 + 0.5;
        // A value that truncates to 0 (p below 1) leaves the result at 0.
        if (static_cast<int>(p) != 0)
            result = p;
    }
    if (result > 100)
        result = 100;
    else if (result < 0)
        result = 1;
    m_lastCpu = result;
    return result;
}

double CPUandRAM::sampleCpu()
{
    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
    // A failed read repeats the last load and leaves the baseline untouched.
    if (!m_source.ReadTimes(&idle, &kernel, &user))
        return m_lastCpu;
    return cpuFromTimes(idle, kernel, user);
}

void CPUandRAM::StyleBar(QProgressBar *bar, int load, bool memory)
{
    const char *sheet = memory ? kBarMemoryGreen : kBarGreen;
    // A load over 80 is red and 51 to 80 is yellow; anything lower is green, with memory using its
    // own green.
    if (load > 80)
        sheet = kBarRed;
    else if (load > 50)
        sheet = kBarYellow;
    // Setting a style sheet polishes the bar again against the skin's sheet, even when it is the same.
    const QString style = QLatin1String(sheet);
    if (bar->styleSheet() != style)
        bar->setStyleSheet(style);
}

void CPUandRAM::TimerUpdate()
{
    if (!hasForm())
        return;
    const int cpu = static_cast<int>(sampleCpu());
    StyleBar(m_form.pgbCPU, cpu, false);
    m_form.pgbCPU->setValue(cpu);
    m_form.labncpu->setText(QString::number(cpu) + QLatin1Char('%'));

    // A negative memory load from the source shows as 0.
    int mem = m_source.MemoryLoad();
    if (mem < 0)
        mem = 0;
    StyleBar(m_form.pgbRAM, mem, true);
    m_form.pgbRAM->setValue(mem);
    m_form.labnram->setText(QString::number(mem) + QLatin1Char('%'));

    // These count consecutive refreshes over the limits: program memory above 700 MB, or processor
    // above 90. Any refresh below the limit resets its counter to 0.
    m_nMemoryHigh = m_programMemoryMb.load() > kHighProgramMemoryMb ? m_nMemoryHigh + 1 : 0;
    m_nCpuHigh = cpu > 90 ? m_nCpuHigh + 1 : 0;

    if (mem > 80 || cpu > 80)
        emit sig_red();
    else
        emit sig_normal();

    // The third high refresh in a row fires sig_full. Subtracting 10 takes the counter from 3 to
    // -7, so the next warning needs ten more high refreshes in a row, or three after a low one
    // resets it.
    if (m_nMemoryHigh > 2) {
        emit sig_full(true);
        m_nMemoryHigh -= 10;
    }
    if (m_nCpuHigh > 2) {
        emit sig_full(false);
        m_nCpuHigh -= 10;
    }
}

void CPUandRAM::SamplingProc(intptr_t arg)
{
    reinterpret_cast<CPUandRAM *>(arg)->SamplingLoop();
}

void CPUandRAM::SamplingLoop()
{
    // The lock guards only the flag and the wait. The memory read runs unlocked, so stopSampling
    // never waits on it.
    std::unique_lock<std::mutex> lock(m_stopLock);
    while (!m_stopSampling) {
        lock.unlock();
        m_programMemoryMb = static_cast<int>(m_source.ProgramMemoryKb() / 1024);
        lock.lock();
        // Sleeps for the sample interval but wakes at once when stopSampling sets the flag and
        // notifies. The predicate also absorbs spurious wakeups.
        m_stopWake.wait_for(lock, std::chrono::milliseconds(m_sampleMs), [this] { return m_stopSampling; });
    }
}

void CPUandRAM::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // As a pop-up it closes when it loses the focus; showEvent takes the focus so that this can
    // happen.
    hide();
}

void CPUandRAM::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void CPUandRAM::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus();
}
