#pragma once

#include <QString>
#include <cstdint>

class QWidget;

// State of one video window: what it shows and how it plays.
class CPlayWndInfo
{
public:
    enum { FRAME_BYTES = 345600 };
    // Looks a device's display name up (name, or address when the name is empty); installed
    // by the data center, which lives in a library above this one.
    typedef bool (*DeviceNameLookup)(int deviceId, QString *name);

    explicit CPlayWndInfo(int index);
    CPlayWndInfo(int index, int page);
    ~CPlayWndInfo();
    CPlayWndInfo(const CPlayWndInfo &) = delete;
    CPlayWndInfo &operator=(const CPlayWndInfo &) = delete;

    void Reset();
    void SetWindow(QWidget *widget, intptr_t handle);
    void CopyFrom(const CPlayWndInfo &other);
    bool IsSameSource(const CPlayWndInfo &other) const;
    bool IsSource(int deviceId, int channel) const;
    // The window plays a channel's live stream, opened for a window of `kind`, for `showSeconds`
    // (0: until closed).
    void ShowLive(int deviceId, int channel, int streamType, int kind, int showSeconds);
    void SaveFrame(const uint8_t *frame);
    bool GetDeviceName(QString *name) const;

    static void SetDeviceNameLookup(DeviceNameLookup lookup);

    QWidget *m_pWnd = nullptr;
    int m_nIndex = 0;
    intptr_t m_hWnd = 0;
    int m_nPlayState = 0;
    int m_nMode = 0;
    int m_nWndKind = 0;
    int m_nStreamType = 0;
    int m_nPlaybackMode = 0;
    bool m_bReopen = false;
    int m_nDeviceId = 0;
    int m_nChannel = 0;
    int m_nSpeed = 1024;
    int m_nRecordType = 0;
    int m_nFileSize = 0;
    int m_nOpenParam = 0;
    int m_nPlaybackId = 0;
    int m_nBeginTime = 0;
    int m_nEndTime = 0;
    int m_nPlayTime = 0;
    int m_nSeekTime = 0;
    bool m_bTimePlayback = false;
    bool m_bPlaybackEnded = false;
    bool m_bRecording = false;
    bool m_bSound = false;
    bool m_bVolumeAsked = false;
    bool m_bBelowChannelCount = false;
    int m_nMouseMode = -1;
    bool m_bSeekPending = false;
    int m_nOpenTime = 0;
    int m_nShowSeconds = 0;
    CPlayWndInfo *m_pSyncWnd = nullptr;
    bool m_bSyncOwn = false;
    uint8_t *m_pFrame = nullptr;
    QString m_strTitle;
    int m_nPage = 0;
    QString m_strRecordFile;
};
