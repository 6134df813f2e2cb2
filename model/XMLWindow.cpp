/*
 * Keeps one tour window's channels, which the window owns and deletes, and two separate cursors
 * over the same list: the edit cursor for walks and the time total, and the tour cursor for
 * cycling. Removing a channel fits both cursors to the shorter list, and clearing resets them.
 * Clone copies each channel through its own Clone.
 */
#include "model/XMLWindow.h"

#include "model/XMLChannel.h"

#include <climits>

XMLWindow::XMLWindow(int index) : m_index(index)
{
}

XMLWindow::~XMLWindow()
{
    ClearChannels();
}

XMLChannel *XMLWindow::AddChannel(int id, int no, int subStream, int timeSpan, int presetPos)
{
    auto *channel = new XMLChannel;
    channel->id = id;
    channel->no = no;
    channel->subStream = subStream;
    channel->timeSpan = timeSpan;
    channel->presetPos = presetPos;
    m_channels.append(channel);
    return channel;
}

// Takes ownership of the channel; a null one gives -1 and nothing is appended.
int XMLWindow::AddChannel(XMLChannel *channel)
{
    if (!channel)
        return -1;
    m_channels.append(channel);
    return 0;
}

int XMLWindow::RemoveChannel(int id, int no)
{
    for (int i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i]->id == id && m_channels[i]->no == no) {
            delete m_channels.takeAt(i);
            // A cursor past the shortened list stands at the end.
            m_editCursor.Fit(m_channels.size());
            m_tourCursor.Fit(m_channels.size());
            return 0;
        }
    }
    return -1;
}

void XMLWindow::ClearChannels()
{
    qDeleteAll(m_channels);
    m_channels.clear();
    ResetCursors();
}

XMLChannel *XMLWindow::GetFirstChannel()
{
    return m_editCursor.First(m_channels);
}

XMLChannel *XMLWindow::GetNextChannel()
{
    return m_editCursor.Next(m_channels);
}

XMLChannel *XMLWindow::GetTourChannel(bool next)
{
    if (m_channels.isEmpty())
        return nullptr;
    // When the step past the last channel yields null, or next is false, the tour starts again at
    // the first. With three channels, the call after the third returns the first.
    if (XMLChannel *following = next && !m_tourCursor.AtEnd() ? m_tourCursor.Next(m_channels) : nullptr)
        return following;
    return m_tourCursor.First(m_channels);
}

int XMLWindow::GetTotalTimeSpan()
{
    // Spans come from the file as any int: the sum is kept within range.
    long long total = 0;
    // Walking with the edit cursor moves it, so an editor's walk in progress starts over.
    for (XMLChannel *c = GetFirstChannel(); c; c = GetNextChannel())
        total += c->timeSpan;
    // Two spans of INT_MAX sum to 2*INT_MAX in the long long, and the result is clamped to
    // INT_MAX.
    return static_cast<int>(qBound<long long>(INT_MIN, total, INT_MAX));
}

void XMLWindow::ResetCursors()
{
    m_editCursor.End();
    m_tourCursor.End();
}

XMLWindow *XMLWindow::Clone() const
{
    auto *copy = new XMLWindow(m_index);
    for (const XMLChannel *c : m_channels)
        copy->m_channels.append(c->Clone());
    return copy;
}
