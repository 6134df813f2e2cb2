#include "pages/devices/CDeviceListImport.h"

#include "app/CInitLanguage.h"
#include "app/OperationLogMessage.h"
#include "app/StartHeapPolicy.h"
#include "core/PasswordCipher.h"
#include "engine/CDeviceRef.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "model/XmlFileReader.h"
#include "pages/devices/CDeviceListFile.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/DeviceDialogParts.h"
#include "platform/os/OsText.h"

#include <QDeadlineTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>

namespace {
enum { TOKENS_BETWEEN_CLOCK_LOOKS = 64, ADDS_BETWEEN_CLOCK_LOOKS = 8, PARSED_SHARE = 200, FED_BLOCK = 64 * 1024 };

// The password of a stored form; empty when the text is not one this program wrote.
void decipher(const QString &stored, const QByteArray &user, char *password, size_t size)
{
    std::memset(password, 0, size);
    const QByteArray hex = stored.toLatin1();
    if (hex.isEmpty() || hex.size() > CDeviceListFile::STORED_PASSWORD_MAX
        || hex.size() % (2 * CDeviceListFile::CIPHER_BLOCK) != 0)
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

CDeviceListImport::CDeviceListImport(const QString &path) : m_path(path)
{
}

CDeviceListImport::~CDeviceListImport()
{
    HoldSaves(false);
}

void CDeviceListImport::HoldSaves(bool hold)
{
    if (hold == m_holdingSaves)
        return;
    m_holdingSaves = hold;
    CDataCenter::GetInstance()->GetDeviceStore()->HoldCycleSaves(hold);
}

bool CDeviceListImport::Step(const QDeadlineTimer &deadline)
{
    // Each phase does some work before it looks at the clock, so that every step moves on.
    do {
        switch (m_phase) {
        case READING: Read(); break;
        case PARSING: Parse(deadline); break;
        case ADDING: Add(deadline); break;
        case REMOVING: Remove(deadline); break;
        case FINISHED: break;
        }
    } while (m_phase != FINISHED && !deadline.hasExpired());
    return m_phase != FINISHED;
}

void CDeviceListImport::Cancel()
{
    if (m_phase == ADDING && !m_addedIds.empty()) {
        m_phase = REMOVING;
        m_toRemove = int(m_addedIds.size());
        m_outcome = CANCELLED;
    } else if (m_phase != REMOVING && m_phase != FINISHED) {
        Finish(CANCELLED);
    }
}

int CDeviceListImport::Progress() const
{
    switch (m_phase) {
    case READING: return 0;
    case PARSING: return m_content.isEmpty() ? 0 : int(PARSED_SHARE * m_xml->characterOffset() / m_content.size());
    case ADDING:
        return PARSED_SHARE
            + int((PROGRESS_MAX - PARSED_SHARE) * qint64(m_next) / qint64(std::max<size_t>(m_records.size(), 1)));
    case REMOVING: return m_toRemove == 0 ? 0 : int(qint64(PROGRESS_MAX) * qint64(m_addedIds.size()) / m_toRemove);
    case FINISHED: break;
    }
    return PROGRESS_MAX;
}

void CDeviceListImport::Finish(Outcome outcome)
{
    m_outcome = outcome;
    m_phase = FINISHED;
    HoldSaves(false);
    m_xml.reset();
    m_content.clear();
    const bool held = !m_records.empty();
    std::vector<Record>().swap(m_records);
    std::vector<char>().swap(m_texts);
    // Their pages lie between those the added devices keep: only a trim gives them back.
    if (held)
        StartHeapPolicy::SystemHeap().trim();
}

void CDeviceListImport::Read()
{
    // Read once, and no more of it than any device list needs.
    switch (XmlFileReader::Read(m_path, XmlFileReader::MAX_FILE_SIZE, &m_content)) {
    case XmlFileReader::LOADED: break;
    case XmlFileReader::DAMAGED: Finish(TOO_LARGE); return;
    default: Finish(UNREADABLE); return;
    }
    m_xml = std::make_unique<QXmlStreamReader>();
    m_fed = 0;
    Feed();
    m_phase = PARSING;
}

void CDeviceListImport::Feed()
{
    const int size = std::min<int>(FED_BLOCK, m_content.size() - m_fed);
    m_xml->addData(m_content.mid(m_fed, size));
    m_fed += size;
}

// One pass over the whole document: the first top-level "DeviceList" gives its "Device" children;
// the rest is only checked to be well-formed, before any device is added.
void CDeviceListImport::Parse(const QDeadlineTimer &deadline)
{
    QXmlStreamReader &xml = *m_xml;
    for (int tokens = 1;; ++tokens) {
        if (tokens % TOKENS_BETWEEN_CLOCK_LOOKS == 0 && deadline.hasExpired())
            return;
        if (xml.atEnd()) {
            // Ended with the blocks given so far (which is no error yet): the rest decides.
            if (m_fed == m_content.size()
                || (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError))
                break;
            Feed();
        }
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            m_anyElement = true;
            ++m_depth;
            if (m_depth == 1 && !m_listSeen && xml.name() == QLatin1String("DeviceList"))
                m_listSeen = m_inList = true;
            else if (m_inList && m_depth == 2 && xml.name() == QLatin1String("Device"))
                TakeRecord();
            break;
        case QXmlStreamReader::EndElement:
            if (m_depth-- == 1)
                m_inList = false;
            break;
        default: break;
        }
    }
    if (xml.hasError() || !m_anyElement) {
        Finish(UNREADABLE);
        return;
    }
    if (!m_listSeen) {
        Finish(NO_LIST);
        return;
    }
    m_xml.reset();
    m_content.clear();
    m_phase = ADDING;
    HoldSaves(true);
}

void CDeviceListImport::TakeRecord()
{
    const QXmlStreamAttributes a = m_xml->attributes();
    auto number = [&a](const char *name) {
        const QString key = QString::fromLatin1(name);
        return a.hasAttribute(key) ? CDeviceListFile::ReadNumber(a.value(key).toString()) : -1L;
    };
    auto value = [&a](const char *name) { return a.value(QString::fromLatin1(name)).toString(); };
    DEVICE_INFO device;
    device.Clear();
    copyText(device.DevName, sizeof device.DevName, value("szDevName"));
    const QString address = value("szDevIP");
    copyText(device.Adress, sizeof device.Adress, address);
    copyText(device.MAC, sizeof device.MAC, value("szMac"));
    copyText(device.UserName, sizeof device.UserName, value("szUserName"));
    decipher(value("szPassWord"), QByteArray(FieldText(device.UserName)), device.PassWord, sizeof device.PassWord);
    const int adapter = int(number("devcFac"));
    // Without an address or an adapter the record names no device: added, it would be a blank
    // row put on the automatic login list.
    if (address.trimmed().isEmpty() || adapter < 0) {
        ++m_refused;
        return;
    }
    const QByteArray givenAddress = address.toUtf8();
    Record record{int(number("Model")), int(number("dwPort")), adapter, int(number("devcType")), 0, 0, 0, 0, 0, 0};
    record.name = KeepText(device.DevName, sizeof device.DevName);
    record.address = KeepText(device.Adress, sizeof device.Adress);
    record.mac = KeepText(device.MAC, sizeof device.MAC);
    record.user = KeepText(device.UserName, sizeof device.UserName);
    record.password = KeepText(device.PassWord, sizeof device.PassWord);
    record.givenAddress = KeepText(givenAddress.constData(), size_t(givenAddress.size()));
    m_records.push_back(record);
}

quint32 CDeviceListImport::KeepText(const char *text, size_t size)
{
    const auto at = quint32(m_texts.size());
    m_texts.insert(m_texts.end(), text, text + strnlen(text, size));
    m_texts.push_back('\0');
    return at;
}

void CDeviceListImport::Build(const Record &record, DEVICE_INFO *device) const
{
    device->Clear();
    device->bIp = record.model;
    CopyBounded(device->DevName, sizeof device->DevName, Text(record.name));
    CopyBounded(device->Adress, sizeof device->Adress, Text(record.address));
    CopyBounded(device->MAC, sizeof device->MAC, Text(record.mac));
    device->Port = record.port;
    CopyBounded(device->UserName, sizeof device->UserName, Text(record.user));
    CopyBounded(device->PassWord, sizeof device->PassWord, Text(record.password));
    device->DevFac = record.adapter;
    device->DevType = record.type;
    device->OrgID = 0;
}

void CDeviceListImport::Add(const QDeadlineTimer &deadline)
{
    CDevicesPageHost *host = CDevicesPageHost::Get();
    const QString logText = CInitLanguage::GetInstance()->translate(QStringLiteral("Device.Add device,CloudID:"));
    DEVICE_INFO device;
    while (m_next < m_records.size()) {
        const Record &record = m_records[m_next++];
        Build(record, &device);
        if (host && host->AddDevice(device) == 0) {
            // The address names the device added last with it: this one.
            const int id = CDataCenter::GetInstance()->GetDeviceIdByAddress(device.Adress);
            if (id > 0)
                m_addedIds.push_back(id);
            PushOperationLog(logText + QString::fromUtf8(Text(record.givenAddress)));
            ++m_added;
        } else if (host) {
            ++(CDeviceListFile::Held(device) ? m_known : m_failed);
        }
        if (m_next % ADDS_BETWEEN_CLOCK_LOOKS == 0 && deadline.hasExpired())
            return;
    }
    Finish(IMPORTED);
}

void CDeviceListImport::Remove(const QDeadlineTimer &deadline)
{
    CDevicesPageHost *host = CDevicesPageHost::Get();
    for (int removed = 0; !m_addedIds.empty() && host; ++removed) {
        if (removed > 0 && deadline.hasExpired())
            return;
        const CDeviceRef device(m_addedIds.back());
        m_addedIds.pop_back();
        if (!device)
            continue;
        DEVICE_INFO copy;
        copy.Clear();
        copy.Assign(*device.get());
        PushOperationLog(CDevicesWidget::DeleteLogText(copy));
        host->DelDevice(copy);
        --m_added;
    }
    Finish(CANCELLED);
}
