#pragma once

#include "app/CPlayWndInfo.h"

#include <cstdint>
#include <mutex>

class QWidget;

// The state records of every video window, created once and never freed while the registry
// lives: 4 live pages of 75, 75 alarm windows, 1 configuration, 2 e-map and 9 playback windows.
class CPlayWndRegistry
{
public:
    enum { PREVIEW_PAGES = 4, PREVIEW_WINDOWS = 75, ALARM_WINDOWS = 75, EMAP_WINDOWS = 2, PLAYBACK_WINDOWS = 9 };

    CPlayWndRegistry();
    ~CPlayWndRegistry();
    CPlayWndRegistry(const CPlayWndRegistry &) = delete;
    CPlayWndRegistry &operator=(const CPlayWndRegistry &) = delete;

    // Null outside pages 0..3 and windows 0..74.
    CPlayWndInfo *GetPreviewWnd(int page, int index);
    void SetPreviewWndWidget(QWidget *widget, intptr_t handle, int index, int page);
    CPlayWndInfo *FindOpenPreviewWnd(int deviceId, int channel);
    CPlayWndInfo *GetPlaybackWnd(int index);
    void SetPlaybackWndWidget(QWidget *widget, intptr_t handle, int index);
    CPlayWndInfo *FindBusyPlaybackWnd(int deviceId, int channel);
    CPlayWndInfo *GetAlarmWnd(int index);
    void SetAlarmWndWidget(QWidget *widget, intptr_t handle, int index);
    // The alarm records are written by the pump thread (alarms, open results) and by the GUI
    // thread (stay times, close buttons): both hold this while they read or write them. Not
    // recursive; nothing that holds it waits for the other thread.
    std::mutex &AlarmWndMutex() { return m_alarmWndMutex; }
    CPlayWndInfo *GetConfigWnd();
    void SetConfigWndWidget(QWidget *widget, intptr_t handle);
    CPlayWndInfo *GetEmapWnd(int index);
    void SetEmapWndWidget(QWidget *widget, intptr_t handle, int index);

private:
    CPlayWndInfo *m_pPreviewWnd[PREVIEW_PAGES][PREVIEW_WINDOWS];
    CPlayWndInfo *m_pAlarmWnd[ALARM_WINDOWS];
    std::mutex m_alarmWndMutex;
    CPlayWndInfo *m_pConfigWnd;
    CPlayWndInfo *m_pEmapWnd[EMAP_WINDOWS];
    CPlayWndInfo *m_pPlaybackWnd[PLAYBACK_WINDOWS];
};
