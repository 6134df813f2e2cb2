#pragma once

#include <QByteArray>
#include <cstdint>

// Names of the local recordings and snapshots of live streams. Device names and addresses become
// name parts with path separators and control characters turned into '_', so a name never leaves
// the folder it is put in; a name that would not fit `maxBytes` has its device part shortened.
namespace LocalFileNames {
enum { MAX_NAME_BYTES = 255, MANUAL_CAPTURE = 14 };

QByteArray SafeNamePart(const QByteArray &text);
// "yyyyMMdd_HHmmss" of a local time.
QByteArray Stamp(int32_t when);
// "02_Gate_4_20201210_075510.h264": adapter id in two digits, device name, channel + 1, stamp and
// extension. Empty when it cannot fit.
QByteArray RecordFileName(int fac, const QByteArray &deviceName, int channel, int32_t when, const QByteArray &extension,
                          int maxBytes = MAX_NAME_BYTES);
// The extension of a recording in `format` (1 AVI, 2 MP4, any other the raw stream, ".h265" for an
// H.265 one) and the format the play library is given for it (raw H.265 is always format 0).
QByteArray RecordExtension(int format, bool h265, int *libraryFormat);
// "00_192.168.1.9_03_20240305_090000-093000.avi": a span of a channel downloaded from a device,
// named by its address, channel + 1 in two digits, start stamp and end time. Empty when it cannot fit.
QByteArray SpanFileName(const QByteArray &address, int channel, int32_t start, int32_t end, const QByteArray &extension,
                        int maxBytes = MAX_NAME_BYTES);
// "[RealCapture][Gate_1]20201210_075510.jpg" for a manual snapshot (capture type 14), else the
// translated alarm kind of the type in brackets; ".bmp" for a BMP picture. Empty when it cannot fit.
QByteArray CaptureFileName(const QByteArray &label, int channel, int captureType, bool bmp, int32_t when,
                           int maxBytes = MAX_NAME_BYTES);
} // namespace LocalFileNames
