#pragma once

#include "platform/vantorix/VantorixPlan.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>

class VantorixRecorder;

// The record program's recording by the plan: while it records by the plan, every channel of
// "backup.xml" is recorded during the regular periods of "backupPeriod.xml", into the folder of
// "Storage/BackupRecordPath" in the format of "Storage/Record" ("Config.ini"), each file named as
// a local recording of the live session. Devices come from "data.xml" and are logged in through
// their adapters on first need. One thread: the owner calls Tick, typically once a second.
class VantorixScheduler
{
public:
    explicit VantorixScheduler(const QString &dataDir);
    ~VantorixScheduler();
    VantorixScheduler(const VantorixScheduler &) = delete;
    VantorixScheduler &operator=(const VantorixScheduler &) = delete;

    // The moment (seconds since 1970) the plan is read at; the wall clock unless tests set one.
    using Clock = int64_t (*)();
    void SetClock(Clock clock) { m_clock = clock; }

    // Started with "TimeRecord", or told start, resume or restart: true; paused: false. Off closes
    // every file at once.
    void SetRecording(bool byPlan);
    bool IsRecording() const { return m_byPlan; }
    // Closes every file and logs out, then reads the settings, the devices and the plan again.
    void Reload();
    // Starts and stops the channels' recordings to match the plan at this moment; the moment.
    int64_t Tick();
    // Every file the program has begun, in order; the last one of a channel may still be open.
    const QList<QByteArray> &Files() const { return m_files; }
    int OpenRecordings() const { return m_recorders.size(); }

private:
    struct Device
    {
        QByteArray name;
        QByteArray address;
        QByteArray user;
        QByteArray password;
        int port = 0;
        int fac = 0;
        int connectType = 0;
        int loginHandle = 0;
    };
    void LoadDevices();
    void ReadSettings();
    bool Start(const VantorixPlan::Channel &channel);
    void StopAll();
    void LogoutAll();
    int Login(Device &device);
    int FreePort() const;

    const QString m_dataDir;
    Clock m_clock = nullptr;
    bool m_byPlan = false;
    VantorixPlan m_plan;
    QMap<int, Device> m_devices;
    QByteArray m_recordDir;
    int m_format = 0;
    // Keyed by device id and channel.
    QMap<QPair<int, int>, std::shared_ptr<VantorixRecorder>> m_recorders;
    QList<QByteArray> m_files;
};
