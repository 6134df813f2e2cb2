#pragma once
// Whether a cloud account's device list came whole from its service: only such a list may remove
// the devices it does not name. One check for both accounts' lists: the paged Vennel list and the
// Olvar list of one buffer.
#include <QByteArray>
#include <QSet>

class CCloudListCheck
{
public:
    // The most entries one list is read for: a service that never ends its pages stops there.
    enum { MAX_ENTRIES = 100000 };

    // A list asked for after a sign-in that failed is never whole.
    explicit CCloudListCheck(bool signedIn) : m_whole(signedIn) {}

    // One page's answer: `count` entries (negative: the service's failure) to an ask of `asked`.
    // True when the next page is to be asked for, from the entry after this page's last: a page
    // shorter than asked ends the list only when the next one is empty, since some services give
    // shorter pages than asked. A list that came apart (see Entry) is asked no further.
    bool Page(int count, int asked);
    // The answer of a list read at once into a buffer of `capacity` entries: `count` entries the
    // account holds (negative: the service's failure). A full buffer may have cut the list.
    void Once(int count, int capacity);
    // An entry of the list; false when it is to be left out (no cloud id). A repeated id means
    // the list moved between pages.
    bool Entry(const QByteArray &cloudId);

    // Every answer succeeded, the list ended, and it named at least one device, each once.
    bool Whole() const { return m_whole && m_ended && !m_broken && !m_ids.isEmpty(); }
    int Entries() const { return m_entries; }

private:
    bool m_whole;
    bool m_ended = false;
    bool m_broken = false;
    int m_entries = 0;
    QSet<QByteArray> m_ids;
};
