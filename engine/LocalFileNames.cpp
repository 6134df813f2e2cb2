/*
 * Builds local file names from fixed pieces around one variable part: a device name, an address or
 * a label. SafeNamePart cleans that part, and Fit shortens it so the whole name stays within
 * maxBytes bytes of UTF-8. Stamps are local time through QDateTime. CaptureFileName also
 * translates the alarm kind through the language module.
 */
#include "engine/LocalFileNames.h"

#include "app/CInitLanguage.h"
#include "core/ToolFunctions.h"

#include <QDateTime>

namespace {
// Translation keys of alarm kinds, picked by the index TypeCodeToIndex gives for a capture type.
const char *const kAlarmKeys[] = {"Alarm.AlarmSensor", "Alarm.Motion", "Alarm.Shelter", "Alarm.Lost"};

// The longest start of a UTF-8 text that fits `bytes` without cutting a character.
QByteArray Utf8Prefix(const QByteArray &text, int bytes)
{
    if (text.size() <= bytes)
        return text;
    int end = qMax(bytes, 0);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a character's
    // lead byte. For example, "aé" is 61 C3 A9; with bytes 2, text[2] is A9, a continuation byte,
    // so end becomes 1 and the result is "a".
    while (end > 0 && (uchar(text[end]) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

// before + the longest fitting start of `middle` + after; empty when even no middle does not fit.
QByteArray Fit(const QByteArray &before, const QByteArray &middle, const QByteArray &after, int maxBytes)
{
    // Example: fac 2, device "Gate", channel 3 gives a before part of "02_" (3 bytes) and an after
    // part of "_4_20201210_075510.h264" (23 bytes); with 255 bytes that leaves room for 229 bytes
    // of name.
    const int room = maxBytes - before.size() - after.size();
    if (room < 0)
        return QByteArray();
    return before + Utf8Prefix(middle, room) + after;
}
} // namespace

namespace LocalFileNames {

QByteArray SafeNamePart(const QByteArray &text)
{
    QByteArray safe = text;
    // Bytes from 0x80 up are left alone, so multi-byte UTF-8 characters stay whole.
    for (char &c : safe)
        if (c == '/' || c == '\\' || uchar(c) < 0x20 || c == 0x7F)
            c = '_';
    return safe;
}

QByteArray Stamp(int32_t when)
{
    return QDateTime::fromSecsSinceEpoch(when).toString(QStringLiteral("yyyyMMdd_HHmmss")).toUtf8();
}

QByteArray RecordFileName(int fac, const QByteArray &deviceName, int channel, int32_t when, const QByteArray &extension,
                          int maxBytes)
{
    // rightJustified pads to two digits but never truncates: fac 7 gives "07_", fac 123 gives
    // "123_".
    return Fit(QByteArray::number(fac).rightJustified(2, '0') + '_', SafeNamePart(deviceName),
               '_' + QByteArray::number(channel + 1) + '_' + Stamp(when) + extension, maxBytes);
}

QByteArray RecordExtension(int format, bool h265, int *libraryFormat)
{
    *libraryFormat = format;
    if (format == 1)
        return QByteArrayLiteral(".avi");
    if (format == 2)
        return QByteArrayLiteral(".mp4");
    if (!h265)
        return QByteArrayLiteral(".h264");
    *libraryFormat = 0;
    return QByteArrayLiteral(".h265");
}

QByteArray SpanFileName(const QByteArray &address, int channel, int32_t start, int32_t end, const QByteArray &extension,
                        int maxBytes)
{
    // Only the clock time of the end is written, without its date.
    const QByteArray until = QDateTime::fromSecsSinceEpoch(end).toString(QStringLiteral("HHmmss")).toUtf8();
    return Fit("00_", SafeNamePart(address),
               '_' + QByteArray::number(channel + 1).rightJustified(2, '0') + '_' + Stamp(start) + '-' + until
                   + extension,
               maxBytes);
}

QByteArray CaptureFileName(const QByteArray &label, int channel, int captureType, bool bmp, int32_t when, int maxBytes)
{
    QByteArray kind;
    if (captureType == MANUAL_CAPTURE) {
        kind = "[RealCapture]";
    } else {
        int index = 0;
        TypeCodeToIndex(unsigned(captureType), index);
        // The translated kind is cleaned too, so a translation cannot bring a separator into the
        // name.
        const QString text = CInitLanguage::GetInstance()->translate(QString::fromLatin1(kAlarmKeys[index]));
        kind = '[' + SafeNamePart(text.toUtf8()) + ']';
    }
    // Example: label "Gate", channel 0, manual capture, JPEG gives "[RealCapture][" + "Gate" +
    // "_1]" + stamp + ".jpg".
    return Fit(kind + '[', SafeNamePart(label),
               '_' + QByteArray::number(channel + 1) + ']' + Stamp(when) + (bmp ? ".bmp" : ".jpg"), maxBytes);
}

} // namespace LocalFileNames
