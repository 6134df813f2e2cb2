/*
 * Keeps one XML store in memory: a root element, a MaxID counter element and a container of
 * records that carry numeric "id" attributes. Load reads the file through XmlFileReader into
 * m_doc, which the finders, the id helpers and Save all share, so a load comes before any of them.
 * A damaged file is cleared from memory and kept aside. Ids that are malformed or held twice can
 * be renumbered on load. New ids come from the larger of MaxID and the highest id in use. Save
 * renders m_doc and replaces the file through XmlFileWriter.
 */
#include "model/XmlRecordFile.h"

#include "app/CAppContext.h"
#include "app/StoreDamageReport.h"
#include "model/StoreResult.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"

#include <QSet>
#include <cstdint>
#include <cstring>

#include <QtDebug>

namespace {
const char *const kMaxId = "MaxID";
const char *const kChannel = "chnl";

// Collects depth-first in document order, but does not descend into a record, so a record nested
// inside another record is not collected.
void collectRecords(TiXmlNode *node, const char *name, std::vector<TiXmlElement *> *out)
{
    for (TiXmlNode *child = node->FirstChild(); child; child = child->NextSibling()) {
        TiXmlElement *e = child->ToElement();
        if (!e)
            continue;
        if (std::strcmp(e->Value(), name) == 0)
            out->push_back(e); // the finder does not look below a record
        else
            collectRecords(e, name, out);
    }
}

// An id as the counter gives them out: plain decimal from 1 to INT_MAX; 0 for any other text.
qint64 givenId(const char *text)
{
    // Only the canonical form passes the round trip: "007" reads as 7, but "7" differs from the
    // text, so it gives 0; "+5" and "2147483648" give 0 too.
    bool ok = false;
    const qint64 id = text ? QByteArray(text).toLongLong(&ok) : 0;
    return ok && id >= 1 && id <= INT32_MAX && QByteArray::number(id) == text ? id : 0;
}
} // namespace

XmlRecordFile::XmlRecordFile(const QString &path, const char *rootName, const char *containerName,
                             const char *recordName)
    : m_path(path), m_rootName(rootName), m_containerName(containerName), m_recordName(recordName)
{
}

int XmlRecordFile::Load()
{
    if (m_path.isEmpty()) {
        m_doc.Clear();
        return STORE_NOT_LOADED;
    }
    // MISSING and any other result reach the default branch; XmlFileReader::Load has cleared m_doc
    // by then.
    switch (XmlFileReader::Load(m_path, &m_doc)) {
    case XmlFileReader::LOADED:
        if (m_renumber)
            renumber();
        return STORE_OK;
    case XmlFileReader::DAMAGED:
        // What was read before the damage is dropped, so nothing partial can be saved over the
        // copy.
        m_doc.Clear();
        m_keptAs = XmlFileReader::KeepAside(m_path);
        return STORE_DAMAGED;
    case XmlFileReader::NOT_A_FILE:
        m_keptAs.clear();
        // A folder or pipe is never opened or copied, so it is noted with an empty copy path.
        StoreDamageReport::Note(m_path, QString());
        return STORE_DAMAGED;
    default: return STORE_NOT_LOADED;
    }
}

void XmlRecordFile::RenumberOnLoad(Follow follow)
{
    m_renumber = true;
    m_follow = std::move(follow);
}

void XmlRecordFile::renumber()
{
    // Without a counter with a value there is no source of new ids, so nothing is renumbered.
    TiXmlElement *maxId = FindNode(Root(), kMaxId, "", "");
    if (!maxId || !maxId->Attribute("value"))
        return;
    QSet<QByteArray> held;
    std::vector<TiXmlElement *> wrong;
    // The first holder of an id keeps it. With ids "1", "1" and "x", `held` is {"1"} and the
    // second "1" and "x" are wrong.
    for (TiXmlElement *record : Records()) {
        const char *text = record->Attribute("id");
        if (!givenId(text) || held.contains(text))
            wrong.push_back(record);
        else
            held.insert(text);
    }
    if (wrong.empty())
        return;
    // The file as it was is kept, and told, before anything is written over it.
    const QString copy = XmlFileReader::KeepAside(m_path);
    // No copy means no renumbering, since the file as it was would be lost.
    if (copy.isEmpty())
        return;
    QMap<QString, QString> moved;
    int renumbered = 0;
    // With MaxID 2 and the example above, firstFreeId gives 3, so the second "1" becomes 3 and "x"
    // becomes 4. If ids are exhausted, firstFreeId gives INT32_MAX + 1 and the loop does not run.
    for (qint64 next = firstFreeId(maxId); next <= INT32_MAX && renumbered < int(wrong.size()); ++next) {
        TiXmlElement *record = wrong[renumbered++];
        const QString id = QString::number(next);
        const char *old = record->Attribute("id");
        // What referred to a unique id follows it; an id held twice stays with its first holder.
        if (old && *old && !held.contains(old) && !moved.contains(QString::fromUtf8(old)))
            moved.insert(QString::fromUtf8(old), id);
        SetAttribute(record, "id", id);
        SetAttribute(maxId, "value", id);
    } // with no id left, the rest keep theirs
    qWarning("%s: %d record(s) held an id given twice or not by the store and were renumbered; kept as %s",
             qUtf8Printable(m_path), renumbered, qUtf8Printable(copy));
    // If the follow callback refuses, the renumbering stays in memory only and the file is not
    // saved.
    if (renumbered > 0 && (!m_follow || moved.isEmpty() || m_follow(moved)))
        Save();
}

int XmlRecordFile::LoadForEdit()
{
    const int result = Load();
    // A file that parses but has no element is treated as not loaded.
    return result == STORE_OK && !Root() ? STORE_NOT_LOADED : result;
}

int XmlRecordFile::LoadForAppend()
{
    const int result = LoadForEdit();
    // A damaged store is not replaced. A missing one gets the default skeleton in memory only,
    // which is written at the next Save.
    if (result == STORE_DAMAGED)
        return result;
    if (result != STORE_OK)
        MakeDefault();
    return STORE_OK;
}

int XmlRecordFile::Check(QString *keptAs)
{
    const int result = Load();
    if (keptAs)
        *keptAs = m_keptAs;
    return result;
}

int XmlRecordFile::Ensure()
{
    const int result = Load();
    // Only a missing or empty file is written fresh; a damaged one is returned as is.
    return result == STORE_NOT_LOADED && !m_path.isEmpty() ? WriteDefault() : result;
}

QString XmlRecordFile::AttributeOf(const char *key, const QString &value, const char *attr)
{
    // Reloads the file on each call. Returns an empty string when the store is not loaded or no
    // record matches.
    return Load() == STORE_OK ? Attribute(Find(key, value), attr) : QString();
}

QString XmlRecordFile::InDataFolder(const QString &contextPath)
{
    return CAppContext::GetInstance()->m_strDataDir.isEmpty() ? QString() : contextPath;
}

int XmlRecordFile::Save()
{
    if (m_path.isEmpty())
        return STORE_NOT_LOADED;
    XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
    const bool written = XmlFileWriter::Write(m_path, XmlFileWriter::Render(m_doc), &why);
    // Kept so that callers can tell a refused size from a failed write.
    m_tooLarge = why == XmlFileWriter::TOO_LARGE;
    if (m_notice)
        m_notice->Saved(written, m_path, m_tooLarge);
    return written ? STORE_OK : STORE_WRITE_FAILED;
}

void XmlRecordFile::MakeDefault()
{
    m_doc.Clear();
    m_doc.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    auto *root = new TiXmlElement(m_rootName);
    auto *maxId = new TiXmlElement(kMaxId);
    maxId->SetAttribute("value", "0");
    root->LinkEndChild(maxId);
    root->LinkEndChild(new TiXmlElement(m_containerName));
    m_doc.LinkEndChild(root);
}

int XmlRecordFile::WriteDefault()
{
    if (m_path.isEmpty())
        return STORE_NOT_LOADED;
    // Its result is ignored: the load is there for its side effect of keeping a damaged file.
    Load(); // keeps a damaged file aside before it is replaced
    MakeDefault();
    return Save();
}

TiXmlElement *XmlRecordFile::Root() const
{
    // TinyXML's const FirstChildElement returns a const element, hence the cast.
    return const_cast<TiXmlDocument &>(m_doc).FirstChildElement();
}

TiXmlElement *XmlRecordFile::Find(const char *attr, const QString &value) const
{
    TiXmlElement *root = Root();
    const QByteArray v = value.toUtf8();
    // Searches under every top-level child of the root, not only the container. An empty `value`
    // makes FindNode match the first record of that name.
    for (TiXmlElement *e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (TiXmlElement *found = FindNode(e, m_recordName, attr, v.constData()))
            return found;
    }
    return nullptr;
}

int XmlRecordFile::ReadMaxId() const
{
    const TiXmlElement *maxId = FindNode(Root(), kMaxId, "", "");
    // toInt gives 0 both for text that is not a number and for a value outside int's range.
    return maxId ? Attribute(maxId, "value").toInt() : 0;
}

bool XmlRecordFile::IdsExhausted() const
{
    const TiXmlElement *maxId = FindNode(Root(), kMaxId, "", "");
    bool number = false;
    const qlonglong value = maxId ? Attribute(maxId, "value").toLongLong(&number) : 0;
    // Exhausted when the counter has reached INT32_MAX or any record already holds INT32_MAX.
    return (number && value >= INT32_MAX) || (maxId && HighestId() >= INT32_MAX);
}

qint64 XmlRecordFile::HighestId() const
{
    qint64 highest = 0;
    // One beyond INT_MAX is never given out, so no new id can meet it.
    for (const TiXmlElement *record : Records())
        highest = qMax(highest, givenId(record->Attribute("id")));
    return highest;
}

std::vector<TiXmlElement *> XmlRecordFile::Records() const
{
    TiXmlElement *root = Root();
    std::vector<TiXmlElement *> records;
    // A root that is itself a record counts as the only record.
    if (root && std::strcmp(root->Value(), m_recordName) == 0)
        records.push_back(root);
    else if (root)
        collectRecords(root, m_recordName, &records);
    return records;
}

std::map<int, TiXmlElement *> XmlRecordFile::ScanById() const
{
    // Equal to trying every id from 1 to MaxID with the finder, without walking a huge MaxID.
    std::map<int, TiXmlElement *> found;
    const int maxId = ReadMaxId();
    for (TiXmlElement *record : Records()) {
        const char *text = record->Attribute("id");
        bool ok = false;
        const int id = text ? QByteArray(text).toInt(&ok) : 0;
        // Ids above MaxID, or not in canonical decimal form, are left out.
        if (!ok || id < 1 || id > maxId || QByteArray::number(id) != text)
            continue;
        found.emplace(id, record); // the first in document order wins, as the finder's
    }
    return found;
}

TiXmlElement *XmlRecordFile::AppendRecord(QString *id)
{
    TiXmlElement *root = Root();
    TiXmlElement *container = root ? root->FirstChildElement(m_containerName) : nullptr;
    if (!container)
        return nullptr;
    TiXmlElement *maxId = FindNode(root, kMaxId, "", "");
    // A store without a counter gives every new record the id "0".
    const bool counted = maxId && maxId->Attribute("value");
    if (counted && IdsExhausted())
        return nullptr;
    auto *record = static_cast<TiXmlElement *>(container->LinkEndChild(new TiXmlElement(m_recordName)));
    *id = QStringLiteral("0");
    if (counted) {
        *id = QString::number(firstFreeId(maxId));
        SetAttribute(maxId, "value", *id);
    }
    SetAttribute(record, "id", *id);
    return record;
}

qint64 XmlRecordFile::firstFreeId(const TiXmlElement *maxId) const
{
    // A MaxID behind an id in use would give that id a second time.
    return IdsExhausted() ? qint64(INT32_MAX) + 1 : qMax<qint64>(Attribute(maxId, "value").toInt(), HighestId()) + 1;
}

void XmlRecordFile::Remove(TiXmlElement *record)
{
    if (record && record->Parent())
        record->Parent()->RemoveChild(record);
}

QString XmlRecordFile::Attribute(const TiXmlElement *element, const char *name)
{
    const char *v = element ? element->Attribute(name) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

void XmlRecordFile::SetAttribute(TiXmlElement *element, const char *name, const QString &value)
{
    element->SetAttribute(name, value.toUtf8().constData());
}

void XmlRecordFile::ReadChannels(const TiXmlElement *record, QMap<QString, QString> *map)
{
    // Every child element is read, whatever its name; a repeated id keeps the last right.
    for (const TiXmlElement *e = record ? record->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        map->insert(Attribute(e, "id"), Attribute(e, "right"));
}

void XmlRecordFile::AppendChannels(TiXmlElement *record, const QMap<QString, QString> &map)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        auto *channel = new TiXmlElement(kChannel);
        SetAttribute(channel, "id", it.key());
        SetAttribute(channel, "right", it.value());
        record->LinkEndChild(channel);
    }
}

void XmlRecordFile::ReplaceChannels(TiXmlElement *record, const QMap<QString, QString> &map)
{
    // Deletes the record's child nodes but keeps its own attributes, including "id".
    record->Clear();
    AppendChannels(record, map);
}

int XmlRecordFile::RemoveDeviceChannels(const std::function<bool(int)> &gone)
{
    const int loaded = LoadForEdit();
    if (loaded != STORE_OK)
        return loaded;
    bool removed = false;
    for (TiXmlElement *record : Records()) {
        QMap<QString, QString> channels;
        ReadChannels(record, &channels);
        bool changed = false;
        for (auto it = channels.begin(); it != channels.end();) {
            // Keys are "device:channel" (UserRights::ChannelKey).
            bool numeric = false;
            // For "12:3", `device` is 12. "abc:1" is not numeric and "12" has no colon, so both
            // are kept.
            const int device = it.key().section(QLatin1Char(':'), 0, 0).toInt(&numeric);
            if (numeric && it.key().contains(QLatin1Char(':')) && gone(device)) {
                it = channels.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        if (changed)
            ReplaceChannels(record, channels);
        removed = removed || changed;
    }
    // The file is written only if some record changed.
    return removed ? Save() : STORE_OK;
}

TiXmlElement *XmlRecordFile::FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value)
{
    TiXmlElement *e = start ? start->ToElement() : nullptr;
    if (!e)
        return nullptr;
    // An element with the right name ends the search in its branch: when its attribute does not
    // match, its children are not searched.
    if (std::strcmp(e->Value(), element) == 0) {
        if (!attr || !*attr || !value || !*value)
            return e;
        const char *v = e->Attribute(attr);
        return v && std::strcmp(v, value) == 0 ? e : nullptr;
    }
    for (TiXmlNode *child = e->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlElement *found = FindNode(child, element, attr, value))
            return found;
    }
    return nullptr;
}
