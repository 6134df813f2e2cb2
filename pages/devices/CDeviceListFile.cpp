#include "pages/devices/CDeviceListFile.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "core/PasswordCipher.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/DeviceDialogParts.h"
#include "platform/os/OsText.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstring>
#include <vector>

namespace {
enum { CIPHER_BLOCK = 8, STORED_PASSWORD_MAX = 255 };

QString text(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

// The stored form of password + user; its buffer is sized from the padded length, so that no
// length of the two fields overruns it.
QString encipher(const DEVICE_INFO &device, const QByteArray &user)
{
    char password[sizeof device.PassWord + 1];
    CopyBounded(password, sizeof password, device.PassWord, sizeof device.PassWord);
    const size_t plain = std::strlen(password) + size_t(user.size()) + 1;
    const size_t padded = (plain + CIPHER_BLOCK - 1) / CIPHER_BLOCK * CIPHER_BLOCK;
    std::vector<char> out(2 * padded + 1, 0);
    if (!PasswordCipher::EncryptString(password, out.data(), user.constData(), out.size()))
        return QString();
    return QString::fromLatin1(out.data());
}

// A field's text without the characters XML 1.0 cannot hold (control characters, lone surrogates,
// U+FFFE and U+FFFF): the writer would fail the whole file on one of them.
QString xmlText(const char *field, size_t size)
{
    const QString from = text(field, size);
    QString out;
    out.reserve(from.size());
    for (int i = 0; i < from.size(); ++i) {
        const QChar c = from.at(i);
        if (c.isHighSurrogate() && i + 1 < from.size() && from.at(i + 1).isLowSurrogate()) {
            out += c;
            out += from.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        const bool allowed =
            u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            out += c;
    }
    return out;
}

// The password of a stored form; empty when the text is not one this program wrote.
void decipher(const QString &stored, const QByteArray &user, char *password, size_t size)
{
    std::memset(password, 0, size);
    const QByteArray hex = stored.toLatin1();
    if (hex.isEmpty() || hex.size() > STORED_PASSWORD_MAX || hex.size() % (2 * CIPHER_BLOCK) != 0)
        return;
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return;
    // Deciphered whole, so that the user name it must end with is checked, not just cut off.
    char out[PasswordCipher::kOutAreaSize] = {};
    if (!PasswordCipher::DecryptString(hex.constData(), out, "", sizeof out))
        return;
    const QByteArray plain(out);
    if (!plain.endsWith(user))
        return;
    const QByteArray kept = plain.left(plain.size() - user.size());
    CopyBounded(password, size, kept.constData(), size_t(kept.size()));
}

void copyText(char *field, size_t size, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    CopyBounded(field, size, bytes.constData(), size_t(bytes.size()));
}

} // namespace

bool CDeviceListFile::Export(const QString &path)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("DeviceList"));
    CDataCenter *center = CDataCenter::GetInstance();
    for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
        xml.writeEmptyElement(QStringLiteral("Device"));
        xml.writeAttribute(QStringLiteral("Model"), QString::number(d->bIp));
        xml.writeAttribute(QStringLiteral("devcFac"), QString::number(d->DevFac));
        xml.writeAttribute(QStringLiteral("devcType"), QString::number(d->DevType));
        xml.writeAttribute(QStringLiteral("szMac"), xmlText(d->MAC, sizeof d->MAC));
        xml.writeAttribute(QStringLiteral("szDevName"), xmlText(d->DevName, sizeof d->DevName));
        xml.writeAttribute(QStringLiteral("szDevIP"), xmlText(d->Adress, sizeof d->Adress));
        xml.writeAttribute(QStringLiteral("dwPort"), QString::number(uint32_t(d->Port)));
        // The password is enciphered with the user name as written, which the import deciphers with.
        const QString user = xmlText(d->UserName, sizeof d->UserName);
        xml.writeAttribute(QStringLiteral("szUserName"), user);
        xml.writeAttribute(QStringLiteral("szPassWord"), encipher(*d, user.toUtf8()));
        d->Release();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError() && file.commit();
}

long CDeviceListFile::ReadNumber(const QString &value)
{
    const QByteArray bytes = value.toLatin1();
    return std::strtol(bytes.constData(), nullptr, 10);
}

// The list's own rule for one device: its address and port, or for a P2P record its id.
bool CDeviceListFile::Held(const DEVICE_INFO &device)
{
    const XMLDeviceInfo *store = CDataCenter::GetInstance()->GetDeviceStore();
    const bool byId = device.MAC[0] && store->P2PIdExists(device.MAC);
    return device.bIp == 2 && device.MAC[0] ? byId : byId || store->AddressPortExists(device.Adress, device.Port);
}

int CDeviceListFile::Import(const QString &path, int *refused, int *known, int *failed)
{
    for (int *count : {refused, known, failed})
        if (count)
            *count = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IMPORT_UNREADABLE;
    const QByteArray content = file.readAll();
    // The whole document is checked before any device is added.
    QXmlStreamReader check(content);
    bool anyElement = false;
    while (!check.atEnd())
        if (check.readNext() == QXmlStreamReader::StartElement)
            anyElement = true;
    if (check.hasError() || !anyElement)
        return IMPORT_UNREADABLE;

    QXmlStreamReader xml(content);
    while (!xml.atEnd()
           && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("DeviceList")))
        if (xml.tokenType() == QXmlStreamReader::StartElement)
            xml.skipCurrentElement();
    if (xml.atEnd())
        return IMPORT_NO_LIST;
    CDevicesPageHost *host = CDevicesPageHost::Get();
    int added = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Device")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        auto number = [&a](const char *name) {
            const QString key = QString::fromLatin1(name);
            return a.hasAttribute(key) ? ReadNumber(a.value(key).toString()) : -1L;
        };
        auto value = [&a](const char *name) { return a.value(QString::fromLatin1(name)).toString(); };
        DEVICE_INFO device;
        device.Clear();
        device.bIp = int(number("Model"));
        copyText(device.DevName, sizeof device.DevName, value("szDevName"));
        copyText(device.Adress, sizeof device.Adress, value("szDevIP"));
        copyText(device.MAC, sizeof device.MAC, value("szMac"));
        device.Port = int(number("dwPort"));
        copyText(device.UserName, sizeof device.UserName, value("szUserName"));
        decipher(value("szPassWord"), QByteArray(FieldText(device.UserName)), device.PassWord, sizeof device.PassWord);
        device.DevFac = int(number("devcFac"));
        device.DevType = int(number("devcType"));
        device.OrgID = 0;
        xml.skipCurrentElement();
        // Without an address or an adapter the record names no device: added, it would be a blank
        // row put on the automatic login list.
        if (value("szDevIP").trimmed().isEmpty() || device.DevFac < 0) {
            if (refused)
                ++*refused;
            continue;
        }
        if (!host)
            continue;
        if (host->AddDevice(device) != 0) {
            int *count = Held(device) ? known : failed;
            if (count)
                ++*count;
            continue;
        }
        DeviceDialogParts::PushOperationLog(
            CInitLanguage::GetInstance()->translate(QStringLiteral("Device.Add device,CloudID:")) + value("szDevIP"));
        ++added;
    }
    return added;
}
