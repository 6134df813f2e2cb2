#pragma once
// The add-picture dialog as the operator answers it through the dialog seam.
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "pages/emap/CEditMapSources.h"
#include "widgets/CDialogSeam.h"

// A named pipe that nobody writes. Should the window wait on it, the valve opens it for writing
// after `ms` (the window goes on, the test ends and fails on opened()); Shut before that.
class PipeValve
{
public:
    PipeValve(const QString &path, int ms) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_valve = std::thread([this, ms] {
                if (m_shut.tryAcquire(1, ms))
                    return;
                m_opened = true;
                const int fd = ::open(m_path.constData(), O_RDWR);
                if (fd >= 0)
                    ::close(fd);
            });
    }
    ~PipeValve() { Shut(); }
    PipeValve(const PipeValve &) = delete;
    PipeValve &operator=(const PipeValve &) = delete;

    bool made() const { return m_made; }
    // True when the valve had to open the pipe: something waited on it.
    bool opened() const { return m_opened; }
    void Shut()
    {
        if (!m_valve.joinable())
            return;
        m_shut.release();
        m_valve.join();
    }

private:
    QByteArray m_path;
    bool m_made = false;
    QSemaphore m_shut;
    std::atomic<bool> m_opened{false};
    std::thread m_valve;
};

// The texts of the information boxes shown through the seam since the last take, oldest first.
inline QStringList TakeInformationTexts()
{
    QStringList told;
    for (const CDialogSeam::Shown &shown : CDialogSeam::takeShown())
        if (shown.className == QLatin1String("CInformation"))
            told << shown.text;
    return told;
}

// OK clicked; the dialog's result once its copy has ended (within `ms`).
inline int ClickOkAndWait(CEditMapSources *add, int ms)
{
    add->show();
    QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    if (!QTest::qWaitFor([add] { return !add->copying(); }, ms))
        qWarning("the copy did not end within %d ms", ms);
    return add->result();
}

// The add-picture dialog shown, Browse answered with `path` and `name` typed into the name field;
// false when the dialog refused the file.
inline bool ChooseAndName(CEditMapSources *add, const QString &path, const QString &name)
{
    add->show();
    CDialogSeam::answerPath(path);
    QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("browse")), Qt::LeftButton);
    if (add->pathEdit()->text().isEmpty())
        return false;
    QTest::mouseClick(add->nameEdit(), Qt::LeftButton);
    QTest::keyClicks(add->nameEdit(), name);
    return true;
}

// The next add-picture dialog: Browse answered with `path`; Cancel when the dialog refused it,
// else `name` typed into the name field and OK.
inline void AnswerAddPicture(const QString &path, const QString &name, int ms)
{
    CDialogSeam::answerWith([path, name, ms](QDialog *dialog) {
        auto *add = qobject_cast<CEditMapSources *>(dialog);
        if (!add)
            return 0;
        if (!ChooseAndName(add, path, name)) {
            QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
            return add->result();
        }
        return ClickOkAndWait(add, ms);
    });
}
