#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <atomic>

class QIODevice;

// Reads a PNG picture straight into a smaller size, each pixel the mean of the pixels it covers,
// one row at a time (CBoxScaler): a large map picture is never held whole, nor its file.
class CScaledPngReader
{
public:
    enum Result { READ, DAMAGED, NOT_TAKEN };

    // Into `size` (smaller than the picture, in one direction at least), from the device's current
    // position. NOT_TAKEN: not a PNG this reader takes (another format, interlaced, no smaller
    // size), for the general reader; DAMAGED: a PNG that breaks off or fails its checks, or a read
    // stopped between two rows by `cancelled`.
    static Result Read(QIODevice *device, QSize size, QImage *out, const std::atomic<bool> *cancelled = nullptr);
    static Result Read(const QByteArray &bytes, QSize size, QImage *out, const std::atomic<bool> *cancelled = nullptr);
};
