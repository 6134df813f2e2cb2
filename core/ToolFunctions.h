#pragma once

#include "platform/os/OsText.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Calendar fields of a local time.
struct TimeFields
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Commands of the link with the external record program; each text ends with a line feed.
void GetProcessCommandText(unsigned code, QString &text);
void ParseProcessCommand(const QString &text, int &code);

// "left:right"; -1 with outputs untouched when empty, without ":" or starting with ":".
int SplitPair(const QString &text, QString &left, QString &right);
QString GetKeyPrefixLower(const QString &text);
void ParseResolution(const QString &text, int &width, int &height);

// Local time of the low 32 bits of seconds since 1970, taken as unsigned.
void TimeToFields(TimeFields &out, int64_t seconds);
int64_t FieldsToTime(const TimeFields &fields);
int NextDayFields(const TimeFields &in, TimeFields &out);

// Free space of the file system a path lies on (relative paths are taken from the program folder).
// Unit 0: total size in GiB; unit 1: free MiB; other units leave value 0.
bool GetDiskSpace(unsigned &value, const char *path, int unit);
// 0 when free MiB > minimum, -2 when not, -1 when the query fails.
int CheckDiskFreeSpace(const QString &path, unsigned minimum);
// Test seam: answers the file-system query of GetDiskSpace in place of the system (the folder is the
// absolute, existing folder asked about; false means the query failed). Null restores the system's.
typedef bool (*DiskSpaceProbe)(const QString &folder, uint64_t *totalBytes, uint64_t *freeBytes);
void SetDiskSpaceProbe(DiskSpaceProbe probe);

// UTF-8 to the system's 8-bit code page (UTF-8 here, so well-formed sequences are copied).
// Stray continuation bytes are dropped; stops at the input's terminating zero or when the next
// character would not fit before the area's last byte, and always writes a terminating zero.
// Returns the input position where it stopped (its terminating zero when all was converted).
const char *Utf8ToAnsi(const char *in, char *out, size_t outSize);
QString AnsiToText(const char *text);
// Copies the 8-bit form up to its first zero byte, at most size - 1 bytes, then a terminating zero.
// Returns the bytes copied; an area size below 1 gets nothing and gives 0.
int CopyToCharBuffer(const QString &text, char *area, int size);
// CopyBounded of 8-bit texts comes from platform/os (OsText.h); this one takes the UTF-8 form.
void CopyBounded(char *dst, size_t size, const QString &src);
// Makes a fixed field that may be full end in a zero, cut the same way.
void TerminateField(char *field, size_t size);

// Leaves a file readable and writable by its owner only, as a store of enciphered passwords must
// be; a missing file is no failure. QSaveFile and QSettings keep the mode when they replace it.
bool KeepOwnerOnly(const QString &path);

void MapSdkError(int code, int &result);
void ClassifyResultCode(int code, int &result);
void IndexToTypeCode(unsigned index, int &code, bool flag);
void TypeCodeToIndex(unsigned code, int &index);

QString ToRelativePath(const QString &path);
void SplitPath(const QString &path, QString &dir, QString &name);

// Eight points (x, y) of a direction figure of radius r.
void BuildDirectionOctagon(int r, int out[16]);
// Member 0..3: (c, c) followed by three consecutive octagon points shifted by c; others leave out unchanged.
void BuildOctagonSector(int member, int r, int c, int out[8]);

int DebugPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
