#include "sdkhost/CSdkManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include "platform/os/OsLibrary.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CPlaySdkWrapper.h"

namespace {
// Built during static initialisation with no folder, so it reads nothing then: the list is read
// by the first LoadAll, once the program knows its own folder.
CSdkManager g_sdkManager{QString()};

bool InDecodeTable(int fac)
{
    return fac >= 0 && fac < CSdkManager::DECODE_TABLE_SIZE;
}

template <typename W>
W *Find(const std::map<int, W *> &map, int fac)
{
    auto it = map.find(fac);
    return it == map.end() ? nullptr : it->second;
}

// Loads the library that stands for a listed one; null (and a debug line "------" saying why) on failure.
void *LoadListed(const QString &listedPath)
{
    const std::string file = OsLibrary::FindFile(QFile::encodeName(listedPath).toStdString());
    if (file.empty()) {
        qDebug() << "------"
                 << "no library for" << listedPath;
        return nullptr;
    }
    void *module = OsLibrary::Load(file);
    if (!module)
        qDebug() << "------" << OsLibrary::LastError().c_str();
    return module;
}

template <typename W>
W *Step(std::map<int, W *> &map, typename std::map<int, W *>::iterator &cursor)
{
    if (cursor == map.end())
        return nullptr;
    W *w = cursor->second;
    ++cursor;
    return w;
}
}

CSdkManager *CSdkManager::GetInstance()
{
    return &g_sdkManager;
}

QString CSdkManager::CurrentProgramDir()
{
    if (QCoreApplication::instance())
        return QDir(QCoreApplication::applicationDirPath()).absolutePath();
    return QString();
}

CSdkManager::CSdkManager(const QString &programDir)
{
    ReadListFor(programDir);
    m_netCursor = m_netSdks.end();
    m_playCursor = m_playSdks.end();
}

CSdkManager::~CSdkManager()
{
    // Only the cloud-account adapter is shut down; every library stays mapped until exit.
    if (CNetSdkWrapper *cloud = GetNetSdk(0))
        cloud->UnInitSDK();
    // The bindings hold nothing but the module handle; freeing them keeps leak checks quiet.
    for (auto &item : m_netSdks)
        delete item.second;
    for (auto &item : m_playSdks)
        delete item.second;
}

void CSdkManager::ReadListFor(const QString &programDir)
{
    m_programDir = programDir;
    m_sdkDir = programDir.isEmpty() ? QString() : programDir + QLatin1String("/SDK");
    m_reader.SetPath(m_sdkDir.isEmpty() ? QString() : m_sdkDir + QLatin1String("/SDKInfo.xml"));
    m_reader.Read();
    for (int &fac : m_decodeFac)
        fac = -1;
}

void CSdkManager::LoadAll()
{
    LoadAll(CurrentProgramDir());
}

void CSdkManager::LoadAll(const QString &programDir)
{
    if (programDir != m_programDir)
        ReadListFor(programDir);
    else
        m_reader.ReportEntries(); // the adapter table may have been connected after the first read

    for (const auto &item : m_reader.NetSdks()) {
        const NetSdkInfo &info = item.second;
        // The table has ten places; an adapter beyond it still loads, without a play library.
        if (InDecodeTable(info.fac))
            m_decodeFac[info.fac] = info.decode;
        if (m_netSdks.count(info.fac))
            continue;
        const QString path = m_sdkDir + QLatin1Char('/') + QString::fromUtf8(info.path);
        qDebug() << "adapter" << path;
        if (void *module = LoadListed(path))
            m_netSdks[info.fac] = new CNetSdkWrapper(info.fac, module);
    }
    for (const auto &item : m_reader.PlaySdks()) {
        const PlaySdkInfo &info = item.second;
        if (m_playSdks.count(info.fac))
            continue;
        const QString path = m_sdkDir + QLatin1Char('/') + QString::fromUtf8(info.path);
        if (void *module = LoadListed(path))
            m_playSdks[info.fac] = new CPlaySdkWrapper(info.fac, module);
    }
    m_netCursor = m_netSdks.end();
    m_playCursor = m_playSdks.end();
}

CNetSdkWrapper *CSdkManager::GetNetSdk(int fac) const
{
    return Find(m_netSdks, fac);
}

CPlaySdkWrapper *CSdkManager::GetPlaySdk(int fac) const
{
    return Find(m_playSdks, fac);
}

CNetSdkWrapper *CSdkManager::FirstNetSdk()
{
    m_netCursor = m_netSdks.begin();
    return Step(m_netSdks, m_netCursor);
}

CNetSdkWrapper *CSdkManager::NextNetSdk()
{
    return Step(m_netSdks, m_netCursor);
}

CPlaySdkWrapper *CSdkManager::FirstPlaySdk()
{
    m_playCursor = m_playSdks.begin();
    return Step(m_playSdks, m_playCursor);
}

CPlaySdkWrapper *CSdkManager::NextPlaySdk()
{
    return Step(m_playSdks, m_playCursor);
}

int CSdkManager::GetDecodeFac(int adapterFac) const
{
    return InDecodeTable(adapterFac) ? m_decodeFac[adapterFac] : -1;
}
