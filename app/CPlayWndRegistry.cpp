/*
 * Owns every window record for the registry's life. The constructor allocates all 387 records (300
 * preview, 75 alarm, 1 configuration, 2 e-map, 9 playback), and the destructor deletes them, which
 * also frees each saved frame. The getters return pointers that stay the same while the registry
 * lives. Each Set*Widget call binds a Qt widget and native handle to a record, and does nothing
 * for an index its matching getter rejects.
 */
#include "app/CPlayWndRegistry.h"

CPlayWndRegistry::CPlayWndRegistry()
{
    // Only preview records are given a page; all other records keep page 0.
    for (int page = 0; page < PREVIEW_PAGES; ++page)
        for (int i = 0; i < PREVIEW_WINDOWS; ++i)
            m_pPreviewWnd[page][i] = new CPlayWndInfo(i, page);
    for (int i = 0; i < ALARM_WINDOWS; ++i)
        m_pAlarmWnd[i] = new CPlayWndInfo(i);
    m_pConfigWnd = new CPlayWndInfo(0);
    for (int i = 0; i < EMAP_WINDOWS; ++i)
        m_pEmapWnd[i] = new CPlayWndInfo(i);
    for (int i = 0; i < PLAYBACK_WINDOWS; ++i)
        m_pPlaybackWnd[i] = new CPlayWndInfo(i);
}

CPlayWndRegistry::~CPlayWndRegistry()
{
    for (auto &page : m_pPreviewWnd)
        for (CPlayWndInfo *w : page)
            delete w;
    for (CPlayWndInfo *w : m_pAlarmWnd)
        delete w;
    delete m_pConfigWnd;
    for (CPlayWndInfo *w : m_pEmapWnd)
        delete w;
    for (CPlayWndInfo *w : m_pPlaybackWnd)
        delete w;
}

CPlayWndInfo *CPlayWndRegistry::GetPreviewWnd(int page, int index)
{
    // Numbers come from files and messages (a saved view's window number among them).
    if (page < 0 || page >= PREVIEW_PAGES || index < 0 || index >= PREVIEW_WINDOWS)
        return nullptr;
    return m_pPreviewWnd[page][index];
}

void CPlayWndRegistry::SetPreviewWndWidget(QWidget *widget, intptr_t handle, int index, int page)
{
    if (CPlayWndInfo *wnd = GetPreviewWnd(page, index))
        wnd->SetWindow(widget, handle);
}

// The break leaves only the inner loop, so a match on a later page still overwrites found.
// Example: matches at page 0 window 5 and page 2 window 1 return page 2 window 1.
CPlayWndInfo *CPlayWndRegistry::FindOpenPreviewWnd(int deviceId, int channel)
{
    // The match of the highest-numbered page wins; within a page the lowest index.
    CPlayWndInfo *found = nullptr;
    for (auto &page : m_pPreviewWnd) {
        for (CPlayWndInfo *w : page) {
            if (w->m_nMode == 1 && w->IsSource(deviceId, channel)) {
                found = w;
                break;
            }
        }
    }
    return found;
}

CPlayWndInfo *CPlayWndRegistry::GetPlaybackWnd(int index)
{
    return index >= 0 && index < PLAYBACK_WINDOWS ? m_pPlaybackWnd[index] : nullptr;
}

void CPlayWndRegistry::SetPlaybackWndWidget(QWidget *widget, intptr_t handle, int index)
{
    if (CPlayWndInfo *w = GetPlaybackWnd(index))
        w->SetWindow(widget, handle);
}

// Skips modes 0 and 1 (1 is what ShowLive sets). Among the other records the lowest-index match is
// returned, or null when none matches.
CPlayWndInfo *CPlayWndRegistry::FindBusyPlaybackWnd(int deviceId, int channel)
{
    for (CPlayWndInfo *w : m_pPlaybackWnd)
        if (w->m_nMode != 0 && w->m_nMode != 1 && w->IsSource(deviceId, channel))
            return w;
    return nullptr;
}

CPlayWndInfo *CPlayWndRegistry::GetAlarmWnd(int index)
{
    return index >= 0 && index < ALARM_WINDOWS ? m_pAlarmWnd[index] : nullptr;
}

void CPlayWndRegistry::SetAlarmWndWidget(QWidget *widget, intptr_t handle, int index)
{
    if (CPlayWndInfo *w = GetAlarmWnd(index))
        w->SetWindow(widget, handle);
}

// Never null: the constructor creates this record.
CPlayWndInfo *CPlayWndRegistry::GetConfigWnd()
{
    return m_pConfigWnd;
}

void CPlayWndRegistry::SetConfigWndWidget(QWidget *widget, intptr_t handle)
{
    m_pConfigWnd->SetWindow(widget, handle);
}

// Callers must keep index within 0..EMAP_WINDOWS-1, that is 0 or 1, here and in SetEmapWndWidget.
CPlayWndInfo *CPlayWndRegistry::GetEmapWnd(int index)
{
    return m_pEmapWnd[index];
}

void CPlayWndRegistry::SetEmapWndWidget(QWidget *widget, intptr_t handle, int index)
{
    m_pEmapWnd[index]->SetWindow(widget, handle);
}
