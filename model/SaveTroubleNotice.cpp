/*
 * Turns the result of each write into notices sent only when the state changes. Saved records
 * whether writes fail and why, and tell passes a notice to the listener. Whether a failure was
 * heard decides if its end is told.
 */
#include "model/SaveTroubleNotice.h"

#include <QtDebug>

SaveTroubleNotice::SaveTroubleNotice(bool keepsChanges) : m_keepsChanges(keepsChanges)
{
}

void SaveTroubleNotice::SetListener(Listener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
    if (m_failing && !m_toldFailing)
        tell(failing());
}

int SaveTroubleNotice::failing() const
{
    if (m_tooLarge)
        return m_keepsChanges ? TOO_LARGE_KEPT : TOO_LARGE;
    return m_keepsChanges ? NOT_WRITTEN_KEPT : NOT_WRITTEN;
}

void SaveTroubleNotice::Saved(bool written, const QString &path, bool tooLarge)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A write that succeeded is never too large; nothing is told unless failing, or the reason for
    // it, changes.
    tooLarge = tooLarge && !written;
    if (written == !m_failing && tooLarge == m_tooLarge)
        return;
    m_failing = !written;
    m_tooLarge = tooLarge;
    m_path = path;
    if (m_failing) {
        qWarning("%s cannot be written%s%s", qUtf8Printable(path),
                 tooLarge ? ": it would be larger than the program reads back" : "",
                 m_keepsChanges ? "; the changes are kept in memory and saved again once it can be" : "");
        // A failure with a new reason counts as unheard until a listener gets it, even if an older
        // one was told.
        m_toldFailing = false;
        tell(failing());
        return;
    }
    qWarning("%s is written again", qUtf8Printable(path));
    // A failure nobody heard of needs no word of its end.
    if (m_toldFailing)
        tell(WRITTEN_AGAIN);
}

void SaveTroubleNotice::tell(int trouble)
{
    if (!m_listener)
        return;
    if (trouble != WRITTEN_AGAIN)
        m_toldFailing = true;
    m_listener(trouble, m_path);
}
