#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Encodings and rules of users' and roles' rights, and the limits of the secrets that the user
// store, the role store and "Config.ini" keep enciphered (passwords, menu masks, answers).
namespace UserRights {

// Menu rights: a 16-bit mask per user and role.
enum MenuRight {
    LiveView = 0x8000,
    Playback = 0x4000,
    Event = 0x2000,
    Access = 0x1000,
    Intercom = 0x0800,
    VideoWall = 0x0400,
    PeopleCounting = 0x0200,
    Log = 0x0100,
    Devices = 0x0080,
    DevicesCfg = 0x0040,
    EventConfig = 0x0020,
    TourTask = 0x0010,
    RecordPlan = 0x0008,
    User = 0x0004,
    SystemConfig = 0x0002,
    EMap = 0x0001,
};
constexpr int kAllMenuRights = 0xFFFF;

// Channel rights: kind k (0 Preview .. 4 focus) is the bit 1 << k.
enum ChannelRightKind { Preview = 0, PlaybackKind = 1, Backup = 2, Ptz = 3, Focus = 4 };

// The suffix of the security answers in "Config.ini".
constexpr char kAnswerSuffix[] = "mqwhrlbk";
// The area the security answers are enciphered into.
constexpr int kAnswerArea = 255;

// Every stored secret is enciphered into a 256-byte area (255 for answers) and read back through
// a 100-byte area: text plus suffix may take 119 bytes to be stored, 95 to be read back.
constexpr int kMaxStoredBytes = 119;
constexpr int kMaxReadableBytes = 95;

QString AdminName();
// The built-in administrator: the user and the role of exactly that name.
bool IsAdmin(const QString &name);
// "qirnu" -> "qirnu": every right on every channel.
QMap<QString, QString> AdminChannelMap();
// "add" -> "add": nothing ticked (a new user or role).
QMap<QString, QString> NoChannelMap();

QString ChannelKey(int deviceId, int channel);
// Kind `kind` on channel `key`: everything under the administrator's map, otherwise the key's bit.
bool HasChannelRight(const QMap<QString, QString> &map, const QString &key, int kind);
// Per key of `source`: OR into `target`, or insert.
void MergeChannelRights(QMap<QString, QString> &target, const QMap<QString, QString> &source);
// Per key of `user`: AND with the role's value, "0" when the role lacks the key.
void IntersectChannelRights(const QMap<QString, QString> &role, QMap<QString, QString> &user);

// A stored menu mask deciphered with its owner's name; 0 when it does not decipher or holds no digits.
int MenuMaskFromStored(const QString &stored, const QString &name);
// The stored form of a mask for that owner; empty when it would not fit.
QString StoredMenuMask(int mask, const QString &name);

// Whether text + suffix (UTF-8) can be stored, and read back.
bool FitsStored(const QString &text, const QString &suffix);
bool FitsReadable(const QString &text, const QString &suffix);
// Longest text, in UTF-8 bytes, that can still be read back with this suffix.
int MaxReadableBytes(const QString &suffix);

// EncryptString of text + suffix (UTF-8) into an area of `areaSize`; empty when it does not fit.
QString Encipher(const QString &text, const QString &suffix, int areaSize = 256);
// DecryptString; false for a value that does not decipher (and for an empty one).
bool Decipher(const QString &stored, const QString &suffix, QString *text);

} // namespace UserRights
