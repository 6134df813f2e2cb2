#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <atomic>

class QIODevice;

// Reads a BMP picture straight into a smaller size, each pixel the mean of the pixels it covers,
// one row at a time (CBoxScaler): the general reader holds a BMP whole, then scales it, which for
// a run-length coded file of half a megabyte is a quarter of a gigabyte and more.
// Takes what the general reader reads: 1, 4 and 8 bits with a palette (the last two also run-length
// coded), 16 and 32 bits with or without colour masks of up to 8 bits, and 24 bits; bottom-up or
// top-down; up to CBoxScaler::MAX_WIDTH pixels wide.
class CScaledBmpReader
{
public:
    enum Result { READ, DAMAGED, NOT_TAKEN };
    // What SizeOf needs of the file's start.
    enum { HEAD = 256 };

    // The picture's size from the header at the start of `head` (HEAD bytes, or the whole file
    // when shorter); invalid when this reader does not take the header.
    static QSize SizeOf(const QByteArray &head);
    // Into `size` (not larger than the picture either way), the file from the device's start.
    // NOT_TAKEN: a header it does not take or no such size; DAMAGED: a palette cut short, or a
    // read stopped between two rows by `cancelled`. Pixels the file does not hold (cut short, or
    // skipped by its runs) are those of palette entry 0, or black, as the general reader leaves
    // them.
    static Result Read(QIODevice *device, QSize size, QImage *out, const std::atomic<bool> *cancelled = nullptr);
};
