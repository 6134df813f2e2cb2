#pragma once

#include "model/ListCursor.h"

#include <QList>

class XMLChannel;

// One window of a tour task: the channels it cycles through, in order. It owns them.
// Two cursors: the edit cursor (GetFirst/GetNextChannel, the total) and the tour cursor
// (GetTourChannel), so the tour's position survives an editor's walk.
class XMLWindow
{
public:
    explicit XMLWindow(int index);
    virtual ~XMLWindow();
    XMLWindow(const XMLWindow &) = delete;
    XMLWindow &operator=(const XMLWindow &) = delete;

    int GetIndex() const { return m_index; }
    // Only the task moves a window between slots.
    void SetIndex(int index) { m_index = index; }

    XMLChannel *AddChannel(int id, int no, int subStream, int timeSpan, int presetPos);
    int AddChannel(XMLChannel *channel);
    int RemoveChannel(int id, int no);
    void ClearChannels();
    XMLChannel *GetFirstChannel();
    XMLChannel *GetNextChannel();
    // next false: the first channel; next true: the one after the last returned, round again
    // after the last. Null without channels.
    XMLChannel *GetTourChannel(bool next);
    int GetChannelCount() const { return m_channels.size(); }
    int GetTotalTimeSpan();
    void ResetCursors();
    XMLWindow *Clone() const;
    // The channels in cycle order, for readers that must not move the cursors.
    const QList<XMLChannel *> &Channels() const { return m_channels; }

private:
    int m_index;
    QList<XMLChannel *> m_channels;
    ListCursor m_editCursor;
    ListCursor m_tourCursor;
};
