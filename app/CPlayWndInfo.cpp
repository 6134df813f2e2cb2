/*
 * Keeps the play record of one video window. Both constructors start from Reset, ShowLive fills in
 * a live source, CopyFrom carries one window's playing state to another, and SaveFrame keeps a
 * private copy of one frame. Device names come from a single process-wide function pointer that
 * every record loads atomically, so it can be installed while windows are already in use.
 */
#include "app/CPlayWndInfo.h"

#include <atomic>
#include <cstring>

// Null until SetDeviceNameLookup runs; until then GetDeviceName answers false.
static std::atomic<CPlayWndInfo::DeviceNameLookup> s_deviceNameLookup{nullptr};

CPlayWndInfo::CPlayWndInfo(int index) : m_nIndex(index)
{
    Reset();
}

CPlayWndInfo::CPlayWndInfo(int index, int page) : m_nIndex(index), m_nPage(page)
{
    Reset();
}

CPlayWndInfo::~CPlayWndInfo()
{
    delete[] m_pFrame;
}

// Clears what the window plays but keeps its binding: m_pWnd, m_hWnd, m_nIndex, m_nPage,
// m_nPlaybackMode and m_strRecordFile survive, while the saved frame is freed.
void CPlayWndInfo::Reset()
{
    m_nPlayState = 0;
    m_nMode = 0;
    m_nWndKind = 0;
    m_nStreamType = 0;
    m_bReopen = false;
    m_nDeviceId = 0;
    m_nChannel = 0;
    m_nSpeed = 1024;
    m_nRecordType = 0;
    m_nFileSize = 0;
    m_nOpenParam = 0;
    m_nPlaybackId = 0;
    m_nBeginTime = 0;
    m_nEndTime = 0;
    m_nPlayTime = 0;
    m_nSeekTime = 0;
    m_bTimePlayback = false;
    m_bPlaybackEnded = false;
    m_bRecording = false;
    m_bSound = false;
    m_bVolumeAsked = false;
    m_bBelowChannelCount = false;
    m_nMouseMode = -1;
    m_bSeekPending = false;
    m_nOpenTime = 0;
    m_nShowSeconds = 0;
    m_pSyncWnd = nullptr;
    m_bSyncOwn = false;
    delete[] m_pFrame;
    m_pFrame = nullptr;
    m_strTitle.clear();
}

// Sets mode 1, the mode FindOpenPreviewWnd looks for; the playback fields stay as they were.
void CPlayWndInfo::ShowLive(int deviceId, int channel, int streamType, int kind, int showSeconds)
{
    m_nDeviceId = deviceId;
    m_nChannel = channel;
    m_nStreamType = streamType;
    m_nPlayState = 1;
    m_nMode = 1;
    m_nWndKind = kind;
    m_nShowSeconds = showSeconds;
}

void CPlayWndInfo::SetWindow(QWidget *widget, intptr_t handle)
{
    m_pWnd = widget;
    m_hWnd = handle;
}

// The target's widget, handle, index, page, saved frame, sync, sound and seek fields stay as they
// were, so a record takes another's source without changing the window it draws in.
void CPlayWndInfo::CopyFrom(const CPlayWndInfo &other)
{
    m_nPlayState = other.m_nPlayState;
    m_nMode = other.m_nMode;
    m_nWndKind = other.m_nWndKind;
    m_nStreamType = other.m_nStreamType;
    m_bReopen = other.m_bReopen;
    m_nDeviceId = other.m_nDeviceId;
    m_nChannel = other.m_nChannel;
    m_nSpeed = other.m_nSpeed;
    m_nRecordType = other.m_nRecordType;
    m_nFileSize = other.m_nFileSize;
    m_nPlaybackId = other.m_nPlaybackId;
    m_nBeginTime = other.m_nBeginTime;
    m_nEndTime = other.m_nEndTime;
    m_nPlayTime = other.m_nPlayTime;
    m_bTimePlayback = other.m_bTimePlayback;
    m_bPlaybackEnded = other.m_bPlaybackEnded;
    m_nOpenTime = other.m_nOpenTime;
    m_nShowSeconds = other.m_nShowSeconds;
    m_bBelowChannelCount = other.m_bBelowChannelCount;
    m_bRecording = other.m_bRecording;
    m_strTitle = other.m_strTitle;
}

bool CPlayWndInfo::IsSameSource(const CPlayWndInfo &other) const
{
    return m_nStreamType == other.m_nStreamType && m_nDeviceId == other.m_nDeviceId && m_nChannel == other.m_nChannel;
}

bool CPlayWndInfo::IsSource(int deviceId, int channel) const
{
    return m_nDeviceId == deviceId && m_nChannel == channel;
}

// Copies exactly FRAME_BYTES (345600) bytes from frame, so the caller must supply that many; the
// buffer is allocated on the first save and reused until Reset or destruction.
void CPlayWndInfo::SaveFrame(const uint8_t *frame)
{
    if (!frame)
        return;
    if (!m_pFrame)
        m_pFrame = new uint8_t[FRAME_BYTES];
    std::memcpy(m_pFrame, frame, FRAME_BYTES);
}

bool CPlayWndInfo::GetDeviceName(QString *name) const
{
    const DeviceNameLookup lookup = s_deviceNameLookup.load();
    return lookup && lookup(m_nDeviceId, name);
}

void CPlayWndInfo::SetDeviceNameLookup(DeviceNameLookup lookup)
{
    s_deviceNameLookup.store(lookup);
}
