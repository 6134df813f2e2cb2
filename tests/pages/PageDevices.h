#pragma once
// The data center on a fresh folder with its root group, and devices added to it the way the
// device pages add them.
#include <QTemporaryDir>

#include "core/ToolFunctions.h"
#include "model/CDataCenter.h"
#include "model/XMLDeviceInfo.h"

class PageDevices
{
public:
    bool Open()
    {
        if (!m_dir.isValid() || XMLDeviceInfo::CreateDefaultFile(m_dir.path()) != 0)
            return false;
        CDataCenter *center = CDataCenter::GetInstance();
        center->SetOrgDir(m_dir.path());
        center->LoadAll();
        GroupOrgRecord root;
        if (center->GetFirstGroupOrg(&root) != 0)
            return false;
        m_root = root.nId;
        return true;
    }

    // The device's id, or 0 when it was not added; loginHandle not 0 marks it logged in.
    int Add(const char *name, const char *address, int loginHandle = 0, int connectType = 0)
    {
        DEVICE_INFO d;
        d.Clear();
        d.OrgID = m_root;
        CopyBounded(d.DevName, sizeof d.DevName, name);
        CopyBounded(d.Adress, sizeof d.Adress, address);
        d.Port = 8000 + ++m_added;
        d.TotalChannel = 4;
        d.DevType = 2;
        d.bIp = connectType;
        CDataCenter *center = CDataCenter::GetInstance();
        const int id = center->AddDevice(&d, 1);
        if (id <= 0)
            return 0;
        if (DEVICE_INFO *stored = center->FindDevice(id)) {
            stored->loginHandle = loginHandle;
            stored->Release();
        }
        return id;
    }

private:
    QTemporaryDir m_dir;
    int m_root = 0;
    int m_added = 0;
};
