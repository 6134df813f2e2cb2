/*
 * Encodes and checks users' and roles' rights. Channel rights are maps from "device:channel" keys
 * to decimal texts of a bit mask, with two marker maps that grant every right or none. Menu masks
 * and other secrets are stored enciphered by PasswordCipher, with a suffix such as the owner's
 * name. HasChannelRight tests the marker maps before any key, MergeChannelRights ORs masks
 * together and IntersectChannelRights ANDs a user's masks with a role's. The Fits helpers and
 * MaxReadableBytes compare UTF-8 byte counts with the header's limits, because Encipher and
 * Decipher work in fixed 256-byte areas.
 */
#include "model/UserRights.h"

#include "app/BuiltInAdmin.h"
#include "core/PasswordCipher.h"

#include <cstdlib>

namespace UserRights {

namespace {
const QString kNoChannel = QStringLiteral("add");

// The admin and "add" maps mean something only as key and value of the same word.
bool holdsMark(const QMap<QString, QString> &map, const QString &word)
{
    auto it = map.constFind(word);
    // A marker counts only when the word maps to itself, so an entry of that key holding a mask is
    // not taken for the mark.
    return it != map.constEnd() && it.value() == word;
}
} // namespace

QString AdminName()
{
    return QString::fromLatin1(kBuiltInAdminName);
}

bool IsAdmin(const QString &name)
{
    return name == AdminName();
}

QMap<QString, QString> AdminChannelMap()
{
    return {{AdminName(), AdminName()}};
}

QMap<QString, QString> NoChannelMap()
{
    return {{kNoChannel, kNoChannel}};
}

QString ChannelKey(int deviceId, int channel)
{
    // Device 12, channel 3 gives "12:3".
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

bool HasChannelRight(const QMap<QString, QString> &map, const QString &key, int kind)
{
    // The administrator's map is tested first and grants any kind, even one outside 0..4.
    if (holdsMark(map, AdminName()))
        return true;
    // The "add" mark denies everything, as does a kind with no bit.
    if (holdsMark(map, kNoChannel) || kind < 0 || kind > 4)
        return false;
    auto it = map.constFind(key);
    // A value of "5" has bits 0 and 2, so it grants Preview and Backup; for Playback, 5 & (1 << 1)
    // is 0. A value that is not a number reads as 0 and grants nothing.
    return it != map.constEnd() && (it.value().toInt() & (1 << kind)) != 0;
}

void MergeChannelRights(QMap<QString, QString> &target, const QMap<QString, QString> &source)
{
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        auto found = target.find(it.key());
        // An existing key gets the OR of both masks: target "3" and source "4" give "7".
        if (found != target.end())
            found.value() = QString::number(found.value().toInt() | it.value().toInt());
        else
            target.insert(it.key(), it.value());
    }
}

void IntersectChannelRights(const QMap<QString, QString> &role, QMap<QString, QString> &user)
{
    for (auto it = user.begin(); it != user.end(); ++it) {
        auto found = role.constFind(it.key());
        // A role of "6" and a user of "3" give "2". Keys that only the role holds are not added to
        // the user.
        it.value() = found == role.constEnd() ? QStringLiteral("0")
                                              : QString::number(found.value().toInt() & it.value().toInt());
    }
}

int MenuMaskFromStored(const QString &stored, const QString &name)
{
    QString plain;
    // A value that does not decipher, an empty one included, gives the mask 0.
    if (!Decipher(stored, name, &plain))
        return 0;
    // atoi reads the leading digits only: "12ab" gives 12, and text without digits gives 0.
    return std::atoi(plain.toUtf8().constData());
}

QString StoredMenuMask(int mask, const QString &name)
{
    return Encipher(QString::number(mask), name);
}

bool FitsStored(const QString &text, const QString &suffix)
{
    return text.toUtf8().size() + suffix.toUtf8().size() <= kMaxStoredBytes;
}

bool FitsReadable(const QString &text, const QString &suffix)
{
    return text.toUtf8().size() + suffix.toUtf8().size() <= kMaxReadableBytes;
}

int MaxReadableBytes(const QString &suffix)
{
    return kMaxReadableBytes - suffix.toUtf8().size();
}

QString Encipher(const QString &text, const QString &suffix, int areaSize)
{
    char area[256] = {};
    // An areaSize outside 1..256 falls back to the whole 256-byte area.
    const size_t size = areaSize > 0 && areaSize <= 256 ? static_cast<size_t>(areaSize) : sizeof area;
    // When text and suffix do not fit the area, the result is an empty string, never a cut one.
    if (!PasswordCipher::EncryptString(text.toUtf8().constData(), area, suffix.toUtf8().constData(), size))
        return QString();
    // The enciphered text is kept as Latin-1, and Decipher turns it back with toLatin1 before it
    // deciphers it.
    return QString::fromLatin1(area);
}

bool Decipher(const QString &stored, const QString &suffix, QString *text)
{
    char area[256] = {};
    // An empty stored value returns false without calling the cipher.
    if (stored.isEmpty()
        || !PasswordCipher::DecryptString(stored.toLatin1().constData(), area, suffix.toUtf8().constData(),
                                          sizeof area))
        return false;
    *text = QString::fromUtf8(area);
    return true;
}

} // namespace UserRights
