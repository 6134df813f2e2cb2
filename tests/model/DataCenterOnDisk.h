#pragma once
// A fresh data center loaded from `xml`, written as "data.xml" in a new temporary folder. The folder
// lives as long as the returned pointer; null when the file could not be written.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "model/CDataCenter.h"

inline std::unique_ptr<QTemporaryDir> LoadDataCenter(const QByteArray &xml)
{
    CDataCenter::ReleaseInstance();
    auto dir = std::make_unique<QTemporaryDir>();
    QFile file(dir->filePath("data.xml"));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return nullptr;
    file.close();
    CDataCenter *center = CDataCenter::GetInstance();
    center->SetOrgDir(dir->path());
    center->LoadAll();
    return dir;
}
