#pragma once
// Stands in for the main window's side of the cloud imports: stores groups and devices in the
// data center as the main window does (without pages), makes the flows' changes at once on the
// module's thread, and counts the calls.
#include "engine/ICloudDeviceSink.h"
#include "model/CDataCenter.h"
#include "model/GroupOrgRecord.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <atomic>
#include <cstring>
#include <mutex>

class CloudTestSink : public ICloudDeviceSink
{
public:
    CloudTestSink() { Set(this); }
    ~CloudTestSink() override { Set(nullptr); }

    int AddGroupOrg(int parentId, const QString &name, int cloud) override
    {
        CDataCenter *dc = CDataCenter::GetInstance();
        const QByteArray utf8 = name.toUtf8();
        if (dc->FindGroupOrgIdByName(utf8.constData()) > 0)
            return -1;
        GroupOrgRecord group;
        group.nParentId = parentId;
        group.nCloud = cloud;
        std::strncpy(group.szName, utf8.constData(), sizeof group.szName - 1);
        return dc->AddGroupOrg(&group);
    }
    int AddDevice(DEVICE_INFO info) override
    {
        ++added;
        return CDataCenter::GetInstance()->AddDevice(&info, 1) > 0 ? 0 : -1;
    }
    int UpdateDevice(DEVICE_INFO info) override
    {
        ++updated;
        return CDataCenter::GetInstance()->ModifyDevice(info.ID, &info);
    }
    void RemoveDevices(const QList<int> &ids, bool noLongerHeld) override
    {
        for (int id : ids) {
            ++deleted;
            std::lock_guard<std::mutex> lock(m_toldMutex);
            m_removed << QStringLiteral("%1 %2").arg(noLongerHeld ? "unheld" : "deleted").arg(id);
            CDataCenter::GetInstance()->DeleteDevice(id);
        }
    }
    void EndRemovals() override { ++ended; }
    void Tell(const QString &text) override
    {
        std::lock_guard<std::mutex> lock(m_toldMutex);
        m_told << text;
    }
    // What the flows told the operator.
    QStringList Told()
    {
        std::lock_guard<std::mutex> lock(m_toldMutex);
        return m_told;
    }
    void Run(std::unique_ptr<CCloudAccountChanges> changes) override
    {
        while (!changes->Step(this, QDeadlineTimer(QDeadlineTimer::Forever))) {
        }
    }
    // "unheld <id>" or "deleted <id>" for each device removed, in order.
    QStringList Removed()
    {
        std::lock_guard<std::mutex> lock(m_toldMutex);
        return m_removed;
    }

    std::atomic<int> added{0}, updated{0}, deleted{0}, ended{0};

private:
    std::mutex m_toldMutex;
    QStringList m_removed;
    QStringList m_told;
};
