/*
 * Writes every device of a snapshot as one Device element of an XML DeviceList, through a save
 * file that replaces the target only on success. It reads such a file back through
 * CDeviceListImport, driven to its end in a single call. Field texts are bounded by their array
 * sizes and stripped of characters XML 1.0 refuses. The password is stored enciphered together
 * with the user name text as written. Held applies the list's duplicate rule to one device.
 */
#include "pages/devices/CDeviceListFile.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/Tr.h"
#include "core/PasswordCipher.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "model/XmlFileReader.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDeviceListImport.h"
#include "platform/os/OsText.h"

#include <QDeadlineTimer>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cstring>
#include <vector>

namespace {
QString text(const char *field, size_t size)
{
    // Bounded by the field size, so a field filled to its end with no terminating zero is still
    // read within it.
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

// The stored form of password + user; its buffer is sized from the padded length, so that no
// length of the two fields overruns it.
QString encipher(const DEVICE_INFO &device, const QByteArray &user)
{
    char password[sizeof device.PassWord + 1];
    CopyBounded(password, sizeof password, device.PassWord, sizeof device.PassWord);
    // Example: a 3-byte password and a 5-byte user give 9 bytes. With 8-byte blocks that pads to
    // 16, so the buffer holds 32 hex digits and a closing zero.
    const size_t plain = std::strlen(password) + size_t(user.size()) + 1;
    const size_t padded =
        (plain + CDeviceListFile::CIPHER_BLOCK - 1) / CDeviceListFile::CIPHER_BLOCK * CDeviceListFile::CIPHER_BLOCK;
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
        // A high surrogate followed by a low one is a valid pair and is kept whole; either half
        // alone fails the range test below and is dropped. Example: A, U+0001, B becomes AB.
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

} // namespace

bool CDeviceListFile::Export(const QString &path)
{
    // An empty path fails without taking a snapshot.
    return !path.isEmpty() && Write(path, Snapshot()) == EXPORTED;
}

CDeviceListSnapshot CDeviceListFile::Snapshot()
{
    return CDeviceListSnapshot::Take();
}

CDeviceListFile::ExportResult CDeviceListFile::Write(const QString &path, const CDeviceListSnapshot &devices)
{
    if (path.isEmpty())
        return EXPORT_NOT_WRITTEN;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file; nothing at `path` changes until commit.
    if (!file.open(QIODevice::WriteOnly))
        return EXPORT_NOT_WRITTEN;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("DeviceList"));
    devices.ForEach([&xml](const DEVICE_INFO &d) {
        xml.writeEmptyElement(QStringLiteral("Device"));
        xml.writeAttribute(QStringLiteral("Model"), QString::number(d.bIp));
        xml.writeAttribute(QStringLiteral("devcFac"), QString::number(d.DevFac));
        xml.writeAttribute(QStringLiteral("devcType"), QString::number(d.DevType));
        xml.writeAttribute(QStringLiteral("szMac"), xmlText(d.MAC, sizeof d.MAC));
        xml.writeAttribute(QStringLiteral("szDevName"), xmlText(d.DevName, sizeof d.DevName));
        xml.writeAttribute(QStringLiteral("szDevIP"), xmlText(d.Adress, sizeof d.Adress));
        xml.writeAttribute(QStringLiteral("dwPort"), QString::number(uint32_t(d.Port)));
        // The password is enciphered with the user name as written, which the import deciphers with.
        const QString user = xmlText(d.UserName, sizeof d.UserName);
        xml.writeAttribute(QStringLiteral("szUserName"), user);
        xml.writeAttribute(QStringLiteral("szPassWord"), encipher(d, user.toUtf8()));
    });
    xml.writeEndElement();
    xml.writeEndDocument();
    // A write error leaves the previous file untouched, since cancelWriting discards the temporary
    // file.
    if (xml.hasError()) {
        file.cancelWriting();
        return EXPORT_NOT_WRITTEN;
    }
    // The import reads within the bound of the program's own files: a larger file would be refused.
    if (file.pos() > XmlFileReader::SizeBound()) {
        file.cancelWriting();
        return EXPORT_TOO_LARGE;
    }
    return file.commit() ? EXPORTED : EXPORT_NOT_WRITTEN;
}

QString CDeviceListFile::ExportFailure(ExportResult result)
{
    const QString failed = Tr("Device.Failed to export device config file!") + QLatin1Char('\n');
    if (result == EXPORT_TOO_LARGE)
        return failed
            + Tr("Device.The file would be larger than %1 MB, which the import does not read: nothing was written.")
                  .arg(XmlFileReader::SizeBound() >> 20);
    return failed + Tr("Device.Choose a folder that can be written and back up again.");
}

long CDeviceListFile::ReadNumber(const QString &value)
{
    const QByteArray bytes = value.toLatin1();
    // Base 10 with no end pointer: "  -7x" reads as -7 and "abc" as 0. A value outside long's
    // range comes back clamped by strtol.
    return std::strtol(bytes.constData(), nullptr, 10);
}

// The list's own rule for one device: its address and port, or for a P2P record its id.
bool CDeviceListFile::Held(const DEVICE_INFO &device)
{
    const XMLDeviceInfo *store = CDataCenter::GetInstance()->GetDeviceStore();
    const bool byId = device.MAC[0] && store->P2PIdExists(device.MAC);
    // Grouped as (bIp == 2 and a P2P id) ? byId : (byId or address and port). A bIp 2 record with
    // an id matches only by id; any other record matches by id or by address and port.
    return device.bIp == 2 && device.MAC[0] ? byId : byId || store->AddressPortExists(device.Adress, device.Port);
}

int CDeviceListFile::Import(const QString &path, int *refused, int *known, int *failed)
{
    CDeviceListImport import(path);
    // With no deadline, each Step waits for every worker thread and runs on until the import
    // finishes.
    while (import.Step(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
    const bool imported = import.outcome() == CDeviceListImport::IMPORTED;
    if (refused)
        *refused = imported ? import.Refused() : 0;
    if (known)
        *known = imported ? import.Known() : 0;
    if (failed)
        *failed = imported ? import.Failed() : 0;
    switch (import.outcome()) {
    case CDeviceListImport::IMPORTED: return import.Added();
    case CDeviceListImport::NO_LIST: return IMPORT_NO_LIST;
    case CDeviceListImport::TOO_LARGE: return IMPORT_TOO_LARGE;
    case CDeviceListImport::BEYOND_LIMITS: return IMPORT_BEYOND_LIMITS;
    case CDeviceListImport::NOT_SAVED: return IMPORT_NOT_SAVED;
    case CDeviceListImport::NO_MEMORY: return IMPORT_NO_MEMORY;
    case CDeviceListImport::TOO_LARGE_FOR_LIST: return IMPORT_TOO_LARGE_FOR_LIST;
    // Any other outcome, cancelled included, maps to IMPORT_UNREADABLE.
    default: return IMPORT_UNREADABLE;
    }
}
