/*
 * Loads and saves the backup store. Load empties the channel and disk lists and lets
 * XmlBackupFile::Load fill them through Parse. It then hands StoresReadInPart::RegisterIfKept the
 * channel count and a callback that calls Save. Parse reads the Maininfo settings, name and disks,
 * then each Channel under ChannelS, and Build writes the same shape back. Channels and disks are
 * held as unique_ptrs in vectors and walked by index cursors through XmlBackupFile::WalkFirst and
 * WalkNext; clearing a list resets its cursor, and RemoveDisk moves the cursor back.
 */
#include "model/CXmlBackUpManager.h"

#include "model/CXmlBackupChannel.h"
#include "model/CXmlBackupDisk.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlRecordReader.h"
#include "platform/os/OsText.h"

#include <tinyxml.h>

CXmlBackUpManager::CXmlBackUpManager() = default;

CXmlBackUpManager::~CXmlBackUpManager() = default;

int CXmlBackUpManager::Load(const char *path, StoresReadInPart *readInPart)
{
    // A null path returns before anything is cleared, so the lists, settings and remembered path
    // stay as they were.
    if (!path)
        return XmlBackupFile::NO_PATH;
    // Only the lists are emptied: PacketTime, Cover, Reservetime, Linkpackettime and Name are not
    // reset, so a file without Maininfo keeps the values held before this load.
    ClearChannels();
    ClearDisks();
    const int begun = StoresReadInPart::LoadBegins();
    const int result = XmlBackupFile::Load(m_path, path, [this](const TiXmlDocument *doc) { return Parse(doc); });
    // The count given is the number of channels Parse took, and the callback reports success only
    // when Save returns OK.
    m_readInPart =
        StoresReadInPart::RegisterIfKept(readInPart, begun, QString::fromUtf8(m_path), int(m_channels.size()),
                                         [this] { return Save() == XmlBackupFile::OK; });
    return result;
}

int CXmlBackUpManager::Save()
{
    return XmlBackupFile::Save(
        m_path, [this](TiXmlDocument *doc) { Build(doc); }, m_saveTrouble);
}

int CXmlBackUpManager::Parse(const TiXmlDocument *doc)
{
    // A null document or one without a BackupManager root gives NO_ROOT, and the lists stay empty
    // because Load cleared them.
    const TiXmlElement *root = doc ? doc->FirstChildElement("BackupManager") : nullptr;
    if (!root)
        return XmlBackupFile::NO_ROOT;
    // One reader serves the settings, the disks and the channels, so a number lost anywhere makes
    // Whole false and turns the result into PARTIAL.
    XmlRecordReader read;
    bool nameMissing = false;
    if (const TiXmlElement *info = root->FirstChildElement("Maininfo")) {
        // An absent setting reads as 0, not as its default: the file is taken as it is. One out of
        // range, or no number, keeps its value.
        int v[4];
        if (read.Number(info, "PacketTime", &v[0]))
            PacketTime = v[0];
        if (read.Number(info, "Reservetime", &v[1]))
            Reservetime = v[1];
        if (read.Number(info, "Linkpackettime", &v[2]))
            Linkpackettime = v[2];
        // Any nonzero value reads as true, and Build writes 1 or 0, so a file holding 7 comes back
        // as 1.
        if (read.Number(info, "Cover", &v[3]))
            Cover = v[3] != 0;
        SetName(info->Attribute("Name"));
        // Disks are appended in file order with no HasDisk check, so a repeated Diskid is added
        // twice.
        for (const TiXmlElement *d = info->FirstChildElement("Disk"); d; d = d->NextSiblingElement("Disk")) {
            if (read.Number(d, "Diskid", &v[0]))
                AddDisk(v[0]);
        }
    }
    const TiXmlElement *channels = root->FirstChildElement("ChannelS");
    for (const TiXmlElement *c = channels ? channels->FirstChildElement("Channel") : nullptr; c;
         c = c->NextSiblingElement("Channel")) {
        // A channel that cannot be read is skipped; those after it still are.
        int v[3];
        // All three numbers must read, and the && stops at the first that fails.
        const bool numbers = read.Number(c, "DevID", &v[0]) && read.Number(c, "ChannelNo", &v[1])
            && read.Number(c, "channeltype", &v[2]);
        const char *name = read.Text(c, "Name");
        // The flag collects over every channel: a channel without a name is skipped, and later
        // channels are still read.
        nameMissing = nameMissing || !name;
        if (numbers && name)
            AddChannel(v[0], v[1], name, v[2]);
    }
    // NO_NAME outranks PARTIAL when numbers were also lost.
    if (nameMissing)
        return XmlBackupFile::NO_NAME;
    return read.Whole() ? XmlBackupFile::OK : XmlBackupFile::PARTIAL;
}

int CXmlBackUpManager::Build(TiXmlDocument *doc) const
{
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("BackupManager");
    doc->LinkEndChild(root);
    auto *info = new TiXmlElement("Maininfo");
    info->SetAttribute("Name", Name);
    XmlDocumentFile::WriteNumber(info, "PacketTime", PacketTime);
    XmlDocumentFile::WriteNumber(info, "Cover", Cover ? 1 : 0);
    XmlDocumentFile::WriteNumber(info, "Reservetime", Reservetime);
    XmlDocumentFile::WriteNumber(info, "Linkpackettime", Linkpackettime);
    for (const auto &disk : m_disks) {
        auto *d = new TiXmlElement("Disk");
        XmlDocumentFile::WriteNumber(d, "Diskid", disk->Diskid);
        info->LinkEndChild(d);
    }
    // LinkEndChild gives TinyXML ownership of each new node, so nothing here is deleted.
    root->LinkEndChild(info);
    // With no channels no ChannelS element is written, and Parse reads its absence as no channels,
    // so the round trip holds.
    if (m_channels.empty())
        return XmlBackupFile::OK;
    auto *channels = new TiXmlElement("ChannelS");
    for (const auto &channel : m_channels) {
        auto *c = new TiXmlElement("Channel");
        XmlDocumentFile::WriteNumber(c, "DevID", channel->DevID);
        XmlDocumentFile::WriteNumber(c, "ChannelNo", channel->ChannelNo);
        c->SetAttribute("Name", channel->Name);
        XmlDocumentFile::WriteNumber(c, "channeltype", channel->channeltype);
        channels->LinkEndChild(c);
    }
    root->LinkEndChild(channels);
    return XmlBackupFile::OK;
}

void CXmlBackUpManager::ClearChannels()
{
    // The cursor goes back to 0 with the list, so the next walk begins at the first channel added.
    m_channels.clear();
    m_channelCursor = 0;
}

CXmlBackupChannel *CXmlBackUpManager::AddChannel(int DevID, int ChannelNo, const char *Name, int channeltype)
{
    auto channel = std::make_unique<CXmlBackupChannel>();
    channel->DevID = DevID;
    channel->ChannelNo = ChannelNo;
    // Parse calls this only with a name it has read.
    CopyBounded(channel->Name, sizeof channel->Name, Name);
    channel->channeltype = channeltype;
    m_channels.push_back(std::move(channel));
    // The vector moves only the unique_ptrs when it grows, so the returned channel stays at the
    // same address until the list is cleared.
    return m_channels.back().get();
}

CXmlBackupChannel *CXmlBackUpManager::GetFirstChannel()
{
    // Both walk methods share one cursor, so two interleaved walks move each other.
    return XmlBackupFile::WalkFirst(m_channels, &m_channelCursor);
}

CXmlBackupChannel *CXmlBackUpManager::GetNextChannel()
{
    return XmlBackupFile::WalkNext(m_channels, &m_channelCursor);
}

bool CXmlBackUpManager::HasChannel(int DevID, int ChannelNo) const
{
    for (const auto &channel : m_channels) {
        if (channel->DevID == DevID && channel->ChannelNo == ChannelNo)
            return true;
    }
    return false;
}

void CXmlBackUpManager::ClearDisks()
{
    m_disks.clear();
    m_diskCursor = 0;
}

bool CXmlBackUpManager::HasDisk(int Diskid) const
{
    for (const auto &disk : m_disks) {
        if (disk->Diskid == Diskid)
            return true;
    }
    return false;
}

CXmlBackupDisk *CXmlBackUpManager::AddDisk(int Diskid)
{
    auto disk = std::make_unique<CXmlBackupDisk>();
    disk->Diskid = Diskid;
    m_disks.push_back(std::move(disk));
    return m_disks.back().get();
}

void CXmlBackUpManager::RemoveDisk(int Diskid)
{
    // Only the first disk with that id is removed, and the index loop gives the position the
    // cursor is compared with.
    for (size_t i = 0; i < m_disks.size(); ++i) {
        if (m_disks[i]->Diskid != Diskid)
            continue;
        m_disks.erase(m_disks.begin() + static_cast<std::ptrdiff_t>(i));
        // A running walk goes on with the disk that followed the one removed.
        if (m_diskCursor > i)
            --m_diskCursor;
        return;
    }
}

CXmlBackupDisk *CXmlBackUpManager::GetFirstDisk()
{
    return XmlBackupFile::WalkFirst(m_disks, &m_diskCursor);
}

CXmlBackupDisk *CXmlBackUpManager::GetNextDisk()
{
    return XmlBackupFile::WalkNext(m_disks, &m_diskCursor);
}

void CXmlBackUpManager::SetName(const char *name)
{
    if (name)
        CopyBounded(Name, sizeof Name, name);
}
