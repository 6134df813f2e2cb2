/*
 * Gathers small helpers: process command texts, string splitting, local-time conversion,
 * disk-space queries, UTF-8 and bounded copying, fixed code mappings, relative paths and octagon
 * geometry. Disk space goes through an atomic probe pointer that replaces the OS query when set.
 * The program folder, or the current folder when there is no application object, anchors relative
 * paths. Several helpers write through reference parameters and leave them unchanged on input they
 * do not recognise.
 */
#include "core/ToolFunctions.h"

#include "platform/os/OsDiskSpace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
// Each text's index is its command code. Every text ends with a newline, which matching requires
// as well.
const char *const kProcessCommands[] = {
    "qprocess::start\n", "qprocess::pause\n",   "qprocess::resum\n",
    "qprocess::quite\n", "qprocess::restart\n", "qprocess::status\n",
};

QString programDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace

void GetProcessCommandText(unsigned code, QString &text)
{
    // A code past the table leaves text unchanged.
    if (code < sizeof(kProcessCommands) / sizeof(kProcessCommands[0]))
        text = QString::fromLatin1(kProcessCommands[code]);
}

void ParseProcessCommand(const QString &text, int &code)
{
    for (int i = 0; i < int(sizeof(kProcessCommands) / sizeof(kProcessCommands[0])); ++i) {
        // The match is exact and case-sensitive, newline included; no match leaves code unchanged.
        if (text == QLatin1String(kProcessCommands[i])) {
            code = i;
            return;
        }
    }
}

int SplitPair(const QString &text, QString &left, QString &right)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // No colon, or a colon first, gives -1. The split is at the first colon, so "a:b:c" gives "a"
    // and "b:c".
    if (colon <= 0)
        return -1;
    left = text.left(colon);
    right = text.mid(colon + 1);
    return 0;
}

QString GetKeyPrefixLower(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // "Size:12" gives "size"; a leading colon gives an empty string.
    return colon < 0 ? QString() : text.left(colon).toLower();
}

void ParseResolution(const QString &text, int &width, int &height)
{
    QString s = text;
    // "1920 * 1080" gives 1920 and 1080. Without a "*" after the first character both stay
    // unchanged, and a part that is not a number becomes 0.
    s.remove(QLatin1Char(' '));
    const int star = s.indexOf(QLatin1Char('*'));
    if (star > 0 && !s.isEmpty()) {
        width = s.left(star).toInt();
        height = s.mid(star + 1).toInt();
    }
}

void TimeToFields(TimeFields &out, int64_t seconds)
{
    // The seconds are cut to 32 unsigned bits first, so -1 is read as 4294967295.
    const time_t t = static_cast<time_t>(static_cast<uint32_t>(seconds));
    struct tm tmv
    {};
    localtime_r(&t, &tmv);
    out.year = tmv.tm_year + 1900;
    out.month = tmv.tm_mon + 1;
    out.day = tmv.tm_mday;
    out.hour = tmv.tm_hour;
    out.minute = tmv.tm_min;
    out.second = tmv.tm_sec;
}

int64_t FieldsToTime(const TimeFields &fields)
{
    struct tm tmv
    {};
    tmv.tm_year = fields.year - 1900;
    tmv.tm_mon = fields.month - 1;
    tmv.tm_mday = fields.day;
    tmv.tm_hour = fields.hour;
    tmv.tm_min = fields.minute;
    tmv.tm_sec = fields.second;
    // -1 lets mktime decide whether daylight saving applies.
    tmv.tm_isdst = -1;
    // A failed mktime returns -1, which comes back here as 4294967295.
    return static_cast<int64_t>(static_cast<uint32_t>(mktime(&tmv)));
}

int NextDayFields(const TimeFields &in, TimeFields &out)
{
    // Adds exactly 86400 seconds, so across a daylight-saving change the output hour can differ
    // from the input hour.
    TimeToFields(out, FieldsToTime(in) + 86400);
    return 0;
}

namespace {
std::atomic<DiskSpaceProbe> s_diskSpaceProbe{nullptr};

bool QueryDiskSpace(const QString &folder, uint64_t *totalBytes, uint64_t *freeBytes)
{
    // A set probe replaces the OS query entirely.
    if (const DiskSpaceProbe probe = s_diskSpaceProbe.load())
        return probe(folder, totalBytes, freeBytes);
    OsDiskSpaceInfo info;
    if (!OsDiskSpace::Query(folder.toUtf8().constData(), &info))
        return false;
    *totalBytes = info.totalBytes;
    *freeBytes = info.freeBytes;
    return true;
}
} // namespace

void SetDiskSpaceProbe(DiskSpaceProbe probe)
{
    s_diskSpaceProbe.store(probe);
}

bool GetDiskSpace(unsigned &value, const char *path, int unit)
{
    value = 0;
    if (!path || !*path)
        return false;
    // The folder may not exist yet: its file system is the one of its nearest existing ancestor.
    QString folder = QDir::cleanPath(QDir(programDir()).absoluteFilePath(QString::fromUtf8(path)));
    // Climbs one level at a time and stops at the root even if the root does not exist.
    while (!QFileInfo::exists(folder) && !QDir(folder).isRoot())
        folder = QFileInfo(folder).path();
    uint64_t totalBytes = 0, freeBytes = 0;
    if (!QueryDiskSpace(folder, &totalBytes, &freeBytes))
        return false;
    // Unit 0 reports total space in GiB and unit 1 free space in MiB; any other unit returns true
    // with value 0. For example, 5368709120 free bytes give 5120.
    if (unit == 0)
        value = static_cast<unsigned>(totalBytes / 1073741824ull);
    else if (unit == 1)
        value = static_cast<unsigned>(freeBytes / 1048576ull);
    return true;
}

int CheckDiskFreeSpace(const QString &path, unsigned minimum)
{
    unsigned freeMiB = 0;
    if (!GetDiskSpace(freeMiB, path.toUtf8().constData(), 1))
        return -1;
    // Free space equal to the minimum already counts as too little and gives -2.
    return freeMiB > minimum ? 0 : -2;
}

const char *Utf8ToAnsi(const char *in, char *out, size_t outSize)
{
    if (!in)
        return in;
    if (!out || outSize == 0)
        return in;
    size_t used = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(in);
    while (*p) {
        // A length of 0 marks a byte that cannot start a sequence, and that byte is skipped.
        const int len = Utf8SequenceLength(*p);
        if (len == 0) {
            ++p; // stray continuation byte or invalid lead byte
            continue;
        }
        int have = 1;
        while (have < len && p[have] != 0)
            ++have;
        if (have < len)
            break; // the terminating zero cuts the sequence short: nothing is appended for it
        bool wellFormed = true;
        for (int i = 1; i < len; ++i)
            wellFormed = wellFormed && (p[i] & 0xC0) == 0x80;
        // A sequence with a bad continuation byte becomes one '?', but all len bytes are consumed.
        const size_t add = wellFormed ? size_t(len) : 1;
        // A sequence that does not fit alongside the terminating zero stops the copy. With outSize
        // 2, a 2-byte sequence is not copied, out becomes "", and the returned pointer is left at
        // that sequence.
        if (used + add + 1 > outSize)
            break;
        if (wellFormed)
            std::memcpy(out + used, p, size_t(len));
        else
            out[used] = '?';
        used += add;
        p += len;
    }
    out[used] = 0;
    // Points at the terminating zero after a full copy, otherwise at the first sequence not
    // copied.
    return reinterpret_cast<const char *>(p);
}

QString AnsiToText(const char *text)
{
    // Null gives a null QString, not an empty one.
    return text ? QString::fromUtf8(text) : QString();
}

int CopyToCharBuffer(const QString &text, char *area, int size)
{
    if (!area || size < 1)
        return 0;
    // Uses the local 8-bit encoding, while the QString overload of CopyBounded uses UTF-8.
    CopyBounded(area, size_t(size), text.toLocal8Bit().constData());
    return int(std::strlen(area));
}

void CopyBounded(char *dst, size_t size, const QString &src)
{
    CopyBounded(dst, size, src.toUtf8().constData());
}

void TerminateField(char *field, size_t size)
{
    // Acts only when no zero lies within the first size bytes.
    if (!field || size == 0 || strnlen(field, size) < size)
        return;
    // The field is full: cutting in place is a copy onto itself.
    CopyBounded(field, size, field, size);
}

void MapSdkError(int code, int &result)
{
    switch (code) {
    case 0: result = 0; break;
    case -11200: result = -11; break;
    case -11202: result = -12; break;
    case -11204: result = -13; break;
    case -10005: result = -5; break;
    // Any code not listed maps to -1.
    default: result = -1; break;
    }
}

void ClassifyResultCode(int code, int &result)
{
    // Zero and negative codes fall in the -2 group.
    result = (code >= 1 && code <= 6) ? -1 : -2;
}

void IndexToTypeCode(unsigned index, int &code, bool flag)
{
    static const int kFlagged[] = {11, 12, 17, 16};
    static const int kPlain[] = {1, 2};
    // With flag, the index picks one of four codes, otherwise one of two; an index past its table
    // leaves code unchanged.
    if (flag && index < 4)
        code = kFlagged[index];
    else if (!flag && index < 2)
        code = kPlain[index];
}

void TypeCodeToIndex(unsigned code, int &index)
{
    // Reverses IndexToTypeCode for both tables; an unknown code leaves index unchanged.
    switch (code) {
    case 1:
    case 11: index = 0; break;
    case 2:
    case 12: index = 1; break;
    case 17: index = 2; break;
    case 16: index = 3; break;
    default: break;
    }
}

QString ToRelativePath(const QString &path)
{
    const QString parent = QDir::cleanPath(programDir() + QStringLiteral("/.."));
    QString rest = path;
    // Removes every occurrence of the folder above the program folder and prefixes "..". With the
    // program in /opt/app/bin, /opt/app/data/x gives ../data/x, and /tmp/x gives ../tmp/x.
    rest.remove(parent, Qt::CaseSensitive);
    return QStringLiteral("..") + rest;
}

void SplitPath(const QString &path, QString &dir, QString &name)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Without a slash, lastIndexOf gives -1, so dir is empty and name is the whole path; otherwise
    // dir keeps its trailing slash.
    dir = path.left(slash + 1);
    name = path.mid(slash + 1);
}

// Writes eight (x, y) points in order around the origin. For r 30, b is 20 and d is 22, giving
// (-20,-22), (0,-30), (20,-22), (30,0) and their mirrors.
void BuildDirectionOctagon(int r, int out[16])
{
    const double bf = r / 1.5;
    const int b = static_cast<int>(bf);
    // For r 30, bf is 20 and sqrt(900 - 400) is about 22.36, cut to 22, which keeps the diagonal
    // points near the circle of radius r.
    const int d = static_cast<int>(std::sqrt(double(r) * r - bf * bf));
    const int pts[16] = {-b, -d, 0, -r, b, -d, r, 0, b, d, 0, r, -b, d, -r, 0};
    std::memcpy(out, pts, sizeof(pts));
}

void BuildOctagonSector(int member, int r, int c, int out[8])
{
    // A member outside 0 to 3 leaves out untouched.
    if (member < 0 || member > 3)
        return;
    int oct[16];
    BuildDirectionOctagon(r, oct);
    out[0] = c;
    out[1] = c;
    // Takes three consecutive octagon points starting at member*2, wrapping, so member 3 uses
    // points 6, 7 and 0. With r 30, c 50 and member 1 they are (70,28), (80,50) and (70,72); c is
    // added to both x and y.
    for (int i = 0; i < 3; ++i) {
        const int point = (member * 2 + i) % 8;
        out[2 + 2 * i] = oct[2 * point] + c;
        out[3 + 2 * i] = oct[2 * point + 1] + c;
    }
}

int DebugPrintf(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args); // longer results are cut at 255 characters
    va_end(args);
    // The debugger output of the original: here the diagnostic log, through Qt's message handler.
    qDebug("%s", text);
    // Always returns 0.
    return 0;
}

bool KeepOwnerOnly(const QString &path)
{
    // A missing path counts as success; otherwise the file is limited to owner read and write.
    return !QFile::exists(path) || QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
