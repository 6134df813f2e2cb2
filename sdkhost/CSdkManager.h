#pragma once
// Finds the device adapters and play libraries listed in "SDKInfo.xml" in the SDK folder beside
// the program, loads them and keeps one binding per library, keyed by its fac.
// Libraries stay loaded until the process ends.

#include <QString>
#include <map>

#include "sdkhost/CSdkInfoReader.h"

class CNetSdkWrapper;
class CPlaySdkWrapper;

class CSdkManager
{
public:
    enum { DECODE_TABLE_SIZE = 10 };

    static CSdkManager *GetInstance();
    static void ReleaseInstance() {}

    // Reads the list of `programDir`/SDK (nothing for an empty folder); tests build managers of
    // their own with it.
    explicit CSdkManager(const QString &programDir);
    ~CSdkManager();

    void LoadAll();
    void LoadAll(const QString &programDir);

    CNetSdkWrapper *GetNetSdk(int fac) const;
    CPlaySdkWrapper *GetPlaySdk(int fac) const;
    CNetSdkWrapper *FirstNetSdk();
    CNetSdkWrapper *NextNetSdk();
    CPlaySdkWrapper *FirstPlaySdk();
    CPlaySdkWrapper *NextPlaySdk();
    int NetSdkCount() const { return static_cast<int>(m_netSdks.size()); }
    int GetDecodeFac(int adapterFac) const;

    const CSdkInfoReader &Reader() const { return m_reader; }
    QString SdkDir() const { return m_sdkDir; }

    // The program's folder; empty before the application object exists (never the working directory).
    static QString CurrentProgramDir();

private:
    void ReadListFor(const QString &programDir);

    CSdkInfoReader m_reader;
    std::map<int, CNetSdkWrapper *> m_netSdks;
    std::map<int, CNetSdkWrapper *>::iterator m_netCursor;
    std::map<int, CPlaySdkWrapper *> m_playSdks;
    std::map<int, CPlaySdkWrapper *>::iterator m_playCursor;
    QString m_sdkDir;
    QString m_programDir;
    int m_decodeFac[DECODE_TABLE_SIZE];
};
