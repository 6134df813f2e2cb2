#include "model/CXmlBackUpManager.h"

#include "model/CXmlBackupChannel.h"
#include "model/CXmlBackupDisk.h"
#include "model/XmlDocumentFile.h"
#include "platform/os/OsText.h"

#include <tinyxml.h>

CXmlBackUpManager::CXmlBackUpManager() = default;

CXmlBackUpManager::~CXmlBackUpManager() = default;

int CXmlBackUpManager::Load(const char *path)
{
    if (!path)
        return XmlBackupFile::NO_PATH;
    ClearChannels();
    ClearDisks();
    return XmlBackupFile::Load(m_path, path, [this](const TiXmlDocument *doc) { return Parse(doc); });
}

int CXmlBackUpManager::Save()
{
    return XmlBackupFile::Save(m_path, [this](TiXmlDocument *doc) { Build(doc); });
}

int CXmlBackUpManager::Parse(const TiXmlDocument *doc)
{
    const TiXmlElement *root = doc ? doc->FirstChildElement("BackupManager") : nullptr;
    if (!root)
        return XmlBackupFile::NO_ROOT;
    if (const TiXmlElement *info = root->FirstChildElement("Maininfo")) {
        // An absent setting reads as 0, not as its default: the file is taken as it is.
        PacketTime = XmlBackupFile::Number(info, "PacketTime");
        Reservetime = XmlBackupFile::Number(info, "Reservetime");
        Linkpackettime = XmlBackupFile::Number(info, "Linkpackettime");
        Cover = XmlBackupFile::Number(info, "Cover") != 0;
        SetName(info->Attribute("Name"));
        for (const TiXmlElement *d = info->FirstChildElement("Disk"); d; d = d->NextSiblingElement("Disk"))
            AddDisk(XmlBackupFile::Number(d, "Diskid"));
    }
    const TiXmlElement *channels = root->FirstChildElement("ChannelS");
    if (!channels)
        return XmlBackupFile::OK;
    for (const TiXmlElement *c = channels->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
        const char *name = c->Attribute("Name");
        if (!name)
            return XmlBackupFile::NO_NAME;
        AddChannel(XmlBackupFile::Number(c, "DevID"), XmlBackupFile::Number(c, "ChannelNo"), name,
                   XmlBackupFile::Number(c, "channeltype"));
    }
    return XmlBackupFile::OK;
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
    root->LinkEndChild(info);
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
    m_channels.clear();
    m_channelCursor = 0;
}

CXmlBackupChannel *CXmlBackUpManager::AddChannel(int DevID, int ChannelNo, const char *Name, int channeltype)
{
    auto channel = std::make_unique<CXmlBackupChannel>();
    channel->DevID = DevID;
    channel->ChannelNo = ChannelNo;
    CopyBounded(channel->Name, sizeof channel->Name, Name);
    channel->channeltype = channeltype;
    m_channels.push_back(std::move(channel));
    return m_channels.back().get();
}

CXmlBackupChannel *CXmlBackUpManager::GetFirstChannel()
{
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
