#pragma once
// What the device list import's tests check and its benchmark prints: the import's progress dialog
// while it shows; the process's threads and memory as the system and the allocator count them.

#include "pages/devices/CDeviceImportProgress.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define IMPORT_WATCH_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define IMPORT_WATCH_SANITIZER_HEAP 1
#endif

#ifdef IMPORT_WATCH_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace ImportWatch {

// The import's progress dialog while it shows.
inline CDeviceImportProgress *ShownProgress()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<CDeviceImportProgress *>(widget))
            if (progress->isVisible())
                return progress;
    return nullptr;
}

// The process's threads.
inline int Threads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// A figure of /proc/self/status in MiB: "VmRSS" the resident memory, "VmHWM" its peak; -1 when
// it cannot be read.
inline double StatusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).simplified().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Starts the peak (VmHWM) again from the resident memory now; false where the system does not.
inline bool ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The bytes allocated and not freed, as the allocator counts them (a sanitizer's: what it holds
// back after a free is not counted, as the resident memory would).
inline qint64 HeapInUse()
{
#ifdef IMPORT_WATCH_SANITIZER_HEAP
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

} // namespace ImportWatch
