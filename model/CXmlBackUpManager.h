#pragma once

#include "app/StoresReadInPart.h"
#include "model/SaveTroubleNotice.h"
#include "model/XmlBackupFile.h"

#include <memory>
#include <vector>

class CXmlBackupChannel;
class CXmlBackupDisk;
class TiXmlDocument;

// "backup.xml": the channels the external record program records, and its general settings and
// disks, which this program reads and writes back unchanged. GUI thread only; no lock.
class CXmlBackUpManager
{
public:
    CXmlBackUpManager();
    virtual ~CXmlBackUpManager();
    CXmlBackUpManager(const CXmlBackUpManager &) = delete;
    CXmlBackUpManager &operator=(const CXmlBackUpManager &) = delete;

    // Results: see XmlBackupFile. Load remembers the path before reading, so that a missing file
    // keeps the defaults and the first Save creates it. A load that kept a copy registers with
    // `readInPart`, the start's registry, to be written again once told.
    int Load(const char *path, StoresReadInPart *readInPart = nullptr);
    int Save();
    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN, or TOO_LARGE when
    // the file would be larger than the start reads) and once when one is written again.
    void SetSaveListener(SaveTroubleNotice::Listener listener) { m_saveTrouble.SetListener(std::move(listener)); }
    int Parse(const TiXmlDocument *doc);
    int Build(TiXmlDocument *doc) const;

    void ClearChannels();
    CXmlBackupChannel *AddChannel(int DevID, int ChannelNo, const char *Name, int channeltype);
    // One walk at a time.
    CXmlBackupChannel *GetFirstChannel();
    CXmlBackupChannel *GetNextChannel();
    bool HasChannel(int DevID, int ChannelNo) const;

    void ClearDisks();
    bool HasDisk(int Diskid) const;
    CXmlBackupDisk *AddDisk(int Diskid);
    void RemoveDisk(int Diskid);
    CXmlBackupDisk *GetFirstDisk();
    CXmlBackupDisk *GetNextDisk();

    // Null leaves the name as it is; longer text is cut at a whole character.
    void SetName(const char *name);
    const char *GetPath() const { return m_path; }

private:
    std::vector<std::unique_ptr<CXmlBackupChannel>> m_channels;
    size_t m_channelCursor = 0;
    char m_path[XmlBackupFile::PATH_SIZE] = {};

public:
    int PacketTime = 15;
    bool Cover = false;
    int Linkpackettime = 1;
    int Reservetime = 5;
    char Name[256] = {};

private:
    std::vector<std::unique_ptr<CXmlBackupDisk>> m_disks;
    size_t m_diskCursor = 0;
    SaveTroubleNotice m_saveTrouble{false};
    StoresReadInPart::Registration m_readInPart;
};
