#pragma once

#include "app/StoresReadInPart.h"
#include "model/SaveTroubleNotice.h"
#include "model/UserListEntry.h"

#include <QString>
#include <map>

class TiXmlDocument;

// The account user list "userlist.xml": id -> name, ascending id, and the id that the next added
// entry gets. One walk at a time (GetFirstUser, GetNextUser); any other change restarts it.
// No lock: the data center loads it on the GUI thread and nothing else touches it.
class CUserList
{
public:
    enum Result {
        OK = 0,
        REFUSED = -1,
        NO_ID_LEFT = -2, // the next id would pass INT_MAX
        NO_PATH = -101,
        FILE_ERROR = -102,
        NO_ROOT = -201,
        ID_MISSING = -401,   // an entry (or the counter) without its id was skipped; the rest was read
        NAME_MISSING = -402, // an entry without its name was skipped; the rest was read
        RENUMBERED =
            -403, // entries whose ids were repeated or beyond 32 bits got new ones (or, none left, were dropped)
    };

    CUserList();

    // Any result but OK and FILE_ERROR keeps a copy of the file aside, since the next save writes
    // only what was taken; so does a damaged file. A load that kept a copy registers with
    // `readInPart`, the start's registry, to be written again once told.
    int Load(const QString &path, StoresReadInPart *readInPart = nullptr);
    int Save(const QString &path) const;
    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN, or TOO_LARGE when
    // the file would be larger than the start reads) and once when one is written again.
    void SetSaveListener(SaveTroubleNotice::Listener listener) { m_saveTrouble.SetListener(std::move(listener)); }
    int Parse(const TiXmlDocument &doc);
    int Build(TiXmlDocument &doc) const;

    // Ignoring letter case.
    bool NameExists(const QString &name) const;
    // The new id, REFUSED when the name exists, NO_ID_LEFT when every id has been given out.
    int AddUser(UserListEntry entry);
    // The first entry (by id) whose name is exactly `name`.
    int DeleteUserByName(const QString &name);
    int DeleteUserById(int id);
    int Clear();
    int GetFirstUser(UserListEntry *out);
    int GetNextUser(UserListEntry *out, bool erase);
    int GetUser(int id, UserListEntry *out) const;
    int CopyFrom(const CUserList &other);
    CUserList *Clone() const;
    int Reserved(int) const { return OK; }

    int NextId() const { return m_nextId; }
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    // The next id no entry holds, the counter moved past it; NO_ID_LEFT at INT_MAX.
    int drawId();

    std::map<int, UserListEntry> m_entries;
    int m_cursor = 0;
    bool m_walking = false;
    int m_nextId = 1;
    mutable SaveTroubleNotice m_saveTrouble{false};
    StoresReadInPart::Registration m_readInPart;
};
