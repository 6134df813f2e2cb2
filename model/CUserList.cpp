/*
 * Holds the user list in memory as entries keyed by id, read from and written to an XML file with
 * a "Userinfo" root, a "GlobalID" next-id counter and one "User" element per entry. Load replaces
 * the entries only after the file was read, and sets aside a damaged file or one that Parse had to
 * change, so that the next Save writes a fresh one. drawId hands out ids from the counter and
 * never one an entry already holds. GetFirstUser and GetNextUser walk the entries in id order by a
 * cursor, and every change to the entries ends the walk.
 */
#include "model/CUserList.h"

#include "app/StoreDamageReport.h"
#include "core/ToolFunctions.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"
#include "model/XmlRecordReader.h"

#include <algorithm>
#include <cstdint>
#include <tinyxml.h>

CUserList::CUserList() = default;

int CUserList::Load(const QString &path, StoresReadInPart *readInPart)
{
    if (path.isEmpty())
        return NO_PATH;
    const int begun = StoresReadInPart::LoadBegins();
    const int result = [&] {
        TiXmlDocument doc;
        switch (XmlFileReader::Load(path, &doc)) {
        case XmlFileReader::LOADED: break;
        // A damaged file leaves the previous entries as they were.
        case XmlFileReader::DAMAGED:
            XmlFileReader::KeepAside(path); // the next save of the list replaces the file
            return int(FILE_ERROR);
        // A path that is not a file is reported with an empty detail, and the entries are kept.
        case XmlFileReader::NOT_A_FILE: StoreDamageReport::Note(path, QString()); return int(FILE_ERROR);
        default: return int(FILE_ERROR);
        }
        // Cleared only after a successful read; the walk ends because its cursor may no longer
        // name an entry.
        m_entries.clear();
        m_walking = false;
        const int parsed = Parse(doc);
        // What was skipped or renumbered, or a file not ours, is gone from the next save: keep the file.
        if (parsed != OK)
            XmlFileReader::KeepAside(path);
        return parsed;
    }();
    // Registration runs for every result, failed reads included, with the entry count and a
    // callback that saves the list back to the same path and reports success when Save returns OK.
    m_readInPart =
        StoresReadInPart::RegisterIfKept(readInPart, begun, path, Count(), [this, path] { return Save(path) == OK; });
    return result;
}

int CUserList::Save(const QString &path) const
{
    if (path.isEmpty())
        return NO_PATH;
    TiXmlDocument doc;
    Build(doc);
    XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
    const bool written = XmlFileWriter::Write(path, XmlFileWriter::Render(doc), &why);
    // The outcome, and whether the writer refused the text as too large, go to m_saveTrouble.
    m_saveTrouble.Saved(written, path, why == XmlFileWriter::TOO_LARGE);
    return written ? OK : FILE_ERROR;
}

int CUserList::Parse(const TiXmlDocument &doc)
{
    const TiXmlElement *root = doc.FirstChildElement("Userinfo");
    // Returning here leaves the cleared list empty after Load.
    if (!root)
        return NO_ROOT;
    XmlRecordReader read;
    if (const TiXmlElement *global = root->FirstChildElement("GlobalID")) {
        // A counter beyond int is a list that has given out every id, not one that starts again.
        if (const char *id = read.Text(global, "ID")) {
            // toLongLong gives 0 for text that is not a number, and a counter below 1 makes drawId
            // derive the next id from the highest entry. Example: "5000000000" clamps to
            // INT32_MAX, so drawId returns NO_ID_LEFT.
            const qlonglong next = QByteArray(id).toLongLong();
            m_nextId = next > INT32_MAX ? INT32_MAX : static_cast<int>(next);
        }
    }
    // An entry without id or name is skipped; one whose id an earlier entry holds, or one beyond
    // 32 bits, would replace or stand for another: it gets a new id once every entry's own is known.
    QList<UserListEntry> renumber;
    for (const TiXmlElement *e = root->FirstChildElement("User"); e; e = e->NextSiblingElement("User")) {
        const char *id = read.Text(e, "UserID");
        const char *name = read.Text(e, "UserName");
        if (!id || !name)
            continue;
        UserListEntry entry;
        CopyBounded(entry.UserName, sizeof entry.UserName, name);
        // An id that does not read as an int, or one already taken, sends the entry to renumber
        // with its name kept: with ids 4, 4 and 9, the second 4 is renumbered.
        if (XmlDocumentFile::ReadInt(e, "UserID", &entry.UserID) && !m_entries.count(entry.UserID))
            m_entries[entry.UserID] = entry;
        else
            renumber.append(entry);
    }
    // Renumbered only after the loop, so drawId skips every id the file's own entries hold;
    // read.Lost makes the result RENUMBERED.
    for (UserListEntry entry : renumber) {
        read.Lost();
        entry.UserID = drawId();
        if (entry.UserID > 0) // none left: refused
            m_entries[entry.UserID] = entry;
    }
    m_walking = false;
    const QByteArray &unread = read.FirstUnread();
    // The first field the reader missed decides the result: a missing name gives NAME_MISSING and
    // any other missing field gives ID_MISSING, both ahead of RENUMBERED.
    if (unread == "UserName")
        return NAME_MISSING;
    if (!unread.isEmpty())
        return ID_MISSING;
    return read.Whole() ? OK : RENUMBERED;
}

int CUserList::Build(TiXmlDocument &doc) const
{
    // The document takes ownership of each element linked into it.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("Userinfo");
    auto *global = new TiXmlElement("GlobalID");
    global->SetAttribute("ID", m_nextId);
    root->LinkEndChild(global);
    // Entries are written in ascending id order, whatever order the file had.
    for (const auto &entry : m_entries) {
        auto *user = new TiXmlElement("User");
        user->SetAttribute("UserID", entry.second.UserID);
        user->SetAttribute("UserName", entry.second.UserName);
        root->LinkEndChild(user);
    }
    doc.LinkEndChild(root);
    return OK;
}

bool CUserList::NameExists(const QString &name) const
{
    // Case is ignored here, so "Admin" blocks "admin"; DeleteUserByName compares the exact UTF-8
    // bytes instead.
    const QString wanted = name.toLower();
    for (const auto &entry : m_entries) {
        if (QString::fromUtf8(entry.second.UserName).toLower() == wanted)
            return true;
    }
    return false;
}

int CUserList::AddUser(UserListEntry entry)
{
    if (NameExists(QString::fromUtf8(entry.UserName)))
        return REFUSED;
    // The caller's UserID is ignored; the drawn id is returned.
    entry.UserID = drawId();
    if (entry.UserID == NO_ID_LEFT)
        return NO_ID_LEFT;
    m_entries[entry.UserID] = entry;
    m_walking = false;
    return entry.UserID;
}

int CUserList::drawId()
{
    // A counter below 1 starts after the highest id: entries 3 and 7 give 8, and an empty list
    // gives 1. With a counter of 3 and the same entries, the loop below skips to 4.
    if (m_nextId < 1)
        m_nextId = m_entries.empty()
            ? 1
            : static_cast<int>(std::min<qlonglong>(INT32_MAX, std::max<qlonglong>(1, m_entries.rbegin()->first + 1LL)));
    // A file whose next id is not above its highest id must not make the new entry replace one.
    while (m_nextId < INT32_MAX && m_entries.count(m_nextId))
        ++m_nextId;
    // INT32_MAX itself is never handed out, so the increment below stays in int range.
    if (m_nextId >= INT32_MAX)
        return NO_ID_LEFT;
    return m_nextId++;
}

int CUserList::DeleteUserByName(const QString &name)
{
    const QByteArray wanted = name.toUtf8();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // Stops at the first entry whose name matches.
        if (wanted == it->second.UserName) {
            m_entries.erase(it);
            m_walking = false;
            return OK;
        }
    }
    return REFUSED;
}

int CUserList::DeleteUserById(int id)
{
    if (!m_entries.erase(id))
        return REFUSED;
    m_walking = false;
    return OK;
}

int CUserList::Clear()
{
    m_entries.clear();
    m_walking = false;
    return OK;
}

int CUserList::GetFirstUser(UserListEntry *out)
{
    // Every change elsewhere clears m_walking, so a walk must restart here after any change.
    m_walking = !m_entries.empty();
    if (!m_walking)
        return REFUSED;
    m_cursor = m_entries.begin()->first;
    *out = m_entries.begin()->second;
    return OK;
}

int CUserList::GetNextUser(UserListEntry *out, bool erase)
{
    if (!m_walking)
        return REFUSED;
    // The next entry is found before the erase, so deleting the current one keeps the position:
    // with ids 2, 5 and 9 and the cursor at 5, erasing removes 5 and returns 9.
    auto next = m_entries.upper_bound(m_cursor);
    if (erase)
        m_entries.erase(m_cursor);
    // At the end, the current entry is still erased when asked, and the walk stops.
    if (next == m_entries.end()) {
        m_walking = false;
        return REFUSED;
    }
    m_cursor = next->first;
    *out = next->second;
    return OK;
}

int CUserList::GetUser(int id, UserListEntry *out) const
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return REFUSED;
    *out = it->second;
    return OK;
}

int CUserList::CopyFrom(const CUserList &other)
{
    // Only the entries and the counter are copied; the save state and the read registration stay
    // this object's own.
    m_entries = other.m_entries;
    m_nextId = other.m_nextId;
    m_walking = false;
    return OK;
}

CUserList *CUserList::Clone() const
{
    // The caller owns the new list.
    auto *copy = new CUserList;
    copy->CopyFrom(*this);
    return copy;
}
