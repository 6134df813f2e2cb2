#pragma once
// While it lives, a folder that cannot be written, as a data folder on a read-only medium. Tests
// may run as root, whom permission bits do not stop: then the folder is bound read-only over
// itself in a mount namespace of the test's own (the test must have one thread).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        if (geteuid() != 0) {
            m_bits = ::chmod(m_folder.constData(), 0555) == 0;
            m_ready = m_bits;
            if (!m_ready)
                m_why = QStringLiteral("chmod: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (!OwnNamespace()) {
            m_why = QStringLiteral("no mount namespace of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) != 0) {
            m_why = QStringLiteral("bind mount: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_bound = true;
        if (::mount(nullptr, m_folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            m_why = QStringLiteral("read-only remount: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_ready = true;
    }
    ~ReadOnlyFolder()
    {
        if (m_bound)
            ::umount2(m_folder.constData(), MNT_DETACH);
        if (m_bits)
            ::chmod(m_folder.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool Ready() const { return m_ready; }
    const QString &Why() const { return m_why; }

private:
    // Once per process: mounts made after it are seen by this process alone.
    static bool OwnNamespace()
    {
        static const bool own =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return own;
    }

    QByteArray m_folder;
    QString m_why;
    bool m_ready = false;
    bool m_bound = false;
    bool m_bits = false;
};
