#pragma once
// What the calling thread (the window's) has read from files: a test tells by it that the window
// read only a few bytes of a file, never the file whole.
#include <QFile>

// The kernel's count of the bytes the calling thread has read from files; -1 when not known.
inline qint64 BytesReadByThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
