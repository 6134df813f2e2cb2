#pragma once
// While it lives, a folder that takes no write: bound read-only (ReadOnlyFolder), or a full disk's
// stand-in, where every file written stops at `fullAt` bytes (FileSizeLimit).

#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"

#include <QTemporaryDir>
#include <memory>

class UnwritableFolder
{
public:
    // `fullAt` 0: read-only.
    UnwritableFolder(const QString &folder, rlim_t fullAt)
    {
        if (fullAt > 0)
            m_full = std::make_unique<FileSizeLimit>(fullAt);
        else
            m_locked = std::make_unique<ReadOnlyFolder>(folder);
    }
    bool Ready() const { return !m_locked || m_locked->Ready(); }
    QString Why() const { return m_locked ? m_locked->Why() : QString(); }

    // A read-only folder of a test that runs threads needs the mount namespace made first, while
    // the test has one thread.
    static void PrepareEarly()
    {
        QTemporaryDir early;
        ReadOnlyFolder first(early.path());
    }

private:
    std::unique_ptr<ReadOnlyFolder> m_locked;
    std::unique_ptr<FileSizeLimit> m_full;
};
