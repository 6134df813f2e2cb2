#pragma once

#include "model/ViewRecord.h"

#include <QMap>
#include <QString>

class TiXmlElement;
class TiXmlNode;

// The saved views "viewinfo.xml" at the context's viewinfo path: view groups and views, whose ids
// come from one counter (MaxID, the id the next one gets). Each call loads the file; a change
// writes it whole before returning. A missing file is replaced by the empty default. A damaged one
// is first kept aside (numbered copies beside it) and reported, then the call goes on with no views.
// No lock: GUI-thread callers, one call at a time.
class XMLViewInfo
{
public:
    XMLViewInfo() = delete;

    static QString FilePath();
    static void CreateDefaultFile();
    // The changes give a StoreResult: on STORE_WRITE_FAILED the file is as it was.
    static int AddGroup(const QString &name);
    static int RenameGroup(const QString &id, const QString &name);
    static void DeleteGroup(const QString &id);
    static bool GroupNameExists(const QString &name);
    static int AddView(const ViewRecord &record);
    static int RenameView(const QString &id, const QString &name);
    static void DeleteView(const QString &id);
    static bool ViewNameExists(const QString &name);
    static void GetGroupList(QMap<QString, QString> &map);
    static void GetViewList(QMap<QString, QString> &map, const QString &groupId);
    // The groups (id to name) and the views of each listed group (group id to view id to name), from
    // one read of the file: what GetGroupList and GetViewList of every group give.
    static void GetGroupsAndViews(QMap<QString, QString> &groups, QMap<QString, QMap<QString, QString>> &views);
    static void GetView(ViewRecord &record, const QString &id);

    // Where the last damaged file was kept aside, once: the caller that tells the operator takes it.
    static QString TakeKeptAside();

    static TiXmlElement *FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value);
};
