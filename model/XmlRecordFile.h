#pragma once

#include "model/SaveTroubleNotice.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <tinyxml.h>
#include <vector>

// One file of the user or the role store, loaded for one operation: a root element holding a
// MaxID element (the highest id given out) and a container of records (User or Role), each
// record with `chnl` children (channel key -> right).
//
// Lookups follow the stores' element finder: an element of the record's name ends the search
// below it, whether or not its attribute matches. Names and values compare exactly as UTF-8.
class XmlRecordFile
{
public:
    // Old id text -> new id text of records renumbered on load; the hook returns false when what
    // refers to them could not follow, and the file is then not written.
    using Follow = std::function<bool(const QMap<QString, QString> &moved)>;

    XmlRecordFile(const QString &path, const char *rootName, const char *containerName, const char *recordName);
    XmlRecordFile(const XmlRecordFile &) = delete;
    XmlRecordFile &operator=(const XmlRecordFile &) = delete;

    // STORE_OK, STORE_NOT_LOADED (no path, no file or an empty one) or STORE_DAMAGED (not
    // well-formed: a copy is kept aside, see KeptAs, and the document is left empty).
    // With RenumberOnLoad, a file whose records' ids the counter cannot stand for is put right.
    int Load();
    // From now on, a load gives each record whose id is not plain decimal from 1 to INT_MAX, or
    // that an earlier record holds, the next id of the counter (so a lookup by id finds one
    // record and no id is given twice), after the file is kept aside as damaged (and so told),
    // and writes it so. `follow` is told the unique ids that moved before the file is written.
    // A file without a counter, or whose copy cannot be made, is left as it is.
    void RenumberOnLoad(Follow follow = Follow());
    // Load for a change: a file without a root element counts as not loaded.
    int LoadForEdit();
    // Load for an addition: a file that is not there (or has no root) starts as the default
    // document; STORE_DAMAGED refuses.
    int LoadForAppend();
    // Load, telling where a damaged file was kept.
    int Check(QString *keptAs);
    // What a store's constructor does: a missing file is created; STORE_DAMAGED when the file
    // is damaged (kept aside, left in place).
    int Ensure();
    // One attribute of the first record whose `key` is `value`; empty when not loaded or not found.
    QString AttributeOf(const char *key, const QString &value, const char *attr);
    // Writes the document in one step: STORE_OK, STORE_WRITE_FAILED or STORE_NOT_LOADED (no path).
    // A write's result goes to the store's notice (ReportSavesTo).
    int Save();
    // The notice of the store this file belongs to, which outlives the file.
    void ReportSavesTo(SaveTroubleNotice *notice) { m_notice = notice; }
    // The last Save failed because the file would be larger than the start reads (XmlFileWriter).
    bool TooLarge() const { return m_tooLarge; }
    // The document of a new file: declaration, root, MaxID "0", empty container.
    void MakeDefault();
    // Replaces the file by a new one; a damaged file there is kept aside first.
    int WriteDefault();

    TiXmlElement *Root() const;
    // The first record whose attribute `attr` is `value` (the first record at all when either is empty).
    TiXmlElement *Find(const char *attr, const QString &value) const;
    // MaxID's value; 0 when missing or not a number.
    int ReadMaxId() const;
    // The records that a walk over the ids 1 .. MaxID finds, by id: a record whose id is not
    // plain decimal in that range is not visited.
    std::map<int, TiXmlElement *> ScanById() const;
    // MaxID has reached INT_MAX (or is a number beyond it), or a record holds INT_MAX: no id is
    // left to give out.
    bool IdsExhausted() const;
    // The highest plain decimal id up to INT_MAX that a record holds, whatever MaxID says; 0 when none.
    qint64 HighestId() const;
    // Every record, in document order, as the finder meets them.
    std::vector<TiXmlElement *> Records() const;
    // Appends a record with the next id above MaxID and above every id in use (raising MaxID) and
    // its first attribute `id`; null when the root has no container or IdsExhausted. `id` receives
    // the new id text ("0" without a MaxID).
    TiXmlElement *AppendRecord(QString *id);
    void Remove(TiXmlElement *record);

    const QString &Path() const { return m_path; }
    // A path of the context's data folder, empty when that folder is unknown: no file then,
    // rather than one at the root of the file system.
    static QString InDataFolder(const QString &contextPath);
    const QString &KeptAs() const { return m_keptAs; }

    static QString Attribute(const TiXmlElement *element, const char *name);
    static void SetAttribute(TiXmlElement *element, const char *name, const QString &value);
    // Adds the record's child entries (whatever their element name) to `map`, replacing equal keys.
    static void ReadChannels(const TiXmlElement *record, QMap<QString, QString> *map);
    // Appends one `chnl` per entry, ascending key.
    static void AppendChannels(TiXmlElement *record, const QMap<QString, QString> &map);
    // Removes every child node, then appends the map's entries.
    static void ReplaceChannels(TiXmlElement *record, const QMap<QString, QString> &map);
    // Loads the file for editing, takes every record's channel entries of the devices `gone` names
    // out and writes it when a record held one; a StoreResult.
    int RemoveDeviceChannels(const std::function<bool(int)> &gone);
    static TiXmlElement *FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value);

private:
    void renumber();
    // The id above MaxID and every id in use; beyond INT_MAX when none is left.
    qint64 firstFreeId(const TiXmlElement *maxId) const;

    QString m_path;
    const char *m_rootName;
    const char *m_containerName;
    const char *m_recordName;
    QString m_keptAs;
    bool m_renumber = false;
    bool m_tooLarge = false;
    SaveTroubleNotice *m_notice = nullptr;
    Follow m_follow;
    TiXmlDocument m_doc;
};
