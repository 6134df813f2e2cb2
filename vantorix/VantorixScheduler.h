#pragma once

#include "vantorix/VantorixEvents.h"
#include "vantorix/VantorixPlan.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>

class CStorageIndex;
class VantorixRecorder;

// The record program's recording by the plan: while it records by the plan, every channel of
// "backup.xml" is recorded during the regular periods of "backupPeriod.xml", and during its motion
// and alarm periods while the channel's motion or an alarm input of its device is on, into the
// folder of "Storage/BackupRecordPath" in the format of "Storage/Record" ("Config.ini"), each file
// named as a local recording of the live session and cut every "Storage/TimePackInterval" minutes
// (0: not cut). Each closed file is entered in "StoryageInfo.db" as a time (3), motion (2) or alarm
// (1) recording, as the local search looks for them. Devices come from "data.xml" and are logged in
// through their adapters on first need; a failed login or stream is tried again at the next tick,
// and a device that lost its connection is logged in again. One thread: the owner calls Tick,
// typically once a second.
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

    // Record types of the entries of "StoryageInfo.db", as the local search asks for them.
    enum { ALARM_RECORD = 1, MOTION_RECORD = 2, TIME_RECORD = 3 };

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
    using Key = QPair<int, int>; // device id, channel

    int64_t Now() const;
    void LoadDevices();
    void ReadSettings();
    // The record type the channel is recorded as at this moment of the plan, or 0.
    int RecordTypeOf(const VantorixPlan::Channel &channel, int kinds);
    bool Start(const VantorixPlan::Channel &channel);
    // Begins the file once a picture is known, and cuts it when it has grown old.
    void Keep(VantorixRecorder &recorder, int recordType, int64_t now);
    bool BeginFile(VantorixRecorder &recorder, int recordType, int64_t now);
    // Closes the recorder's file and enters it in the index.
    void EndFile(VantorixRecorder &recorder, int64_t now);
    void Stop(const Key &key, int64_t now);
    void StopAll();
    // Stops the recordings of devices that lost their connection and forgets their logins.
    void DropLostLogins(int64_t now);
    void Logout(Device &device);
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
    int m_packSeconds = 0;
    VantorixEvents m_events; // outlives the logins: adapters report into it until logged out
    std::unique_ptr<CStorageIndex> m_index;
    QMap<Key, std::shared_ptr<VantorixRecorder>> m_recorders;
    QMap<Key, int> m_recordTypes; // of the open files
    QList<QByteArray> m_files;
};
