#pragma once

#include "model/SaveTroubleNotice.h"
#include "model/ViewRecord.h"

#include <QMap>
#include <QString>
#include <functional>

class TiXmlElement;
class TiXmlNode;

// The saved views "viewinfo.xml" at the context's viewinfo path: view groups and views, whose ids
// come from one counter (MaxID, the id the next one gets, raised past every id in use). Each call
// loads the file; a change writes it whole before returning. A missing file is replaced by the
// empty default. A damaged one is first kept aside (numbered copies beside it) and reported, then
// the call goes on with no views. A group or view whose id another holds, or that is not plain
// decimal below INT_MAX, gets a new one the same way (dropped when none is left), after the file
// is kept aside and reported. The lists, lookups by id and deletes see the groups and views the
// file lists in "ViewGroud" and "View".
// No lock: GUI-thread callers, one call at a time.
class XMLViewInfo
{
public:
    XMLViewInfo() = delete;

    static QString FilePath();
    static void CreateDefaultFile();
    // The changes give a StoreResult: on STORE_WRITE_FAILED the file is as it was; an addition
    // once every id up to INT_MAX has been given out gives STORE_FULL, writing nothing.
    static int AddGroup(const QString &name);
    static int RenameGroup(const QString &id, const QString &name);
    static void DeleteGroup(const QString &id);
    static bool GroupNameExists(const QString &name);
    static int AddView(const ViewRecord &record);
    // Every id up to INT_MAX has been given out: no group or view can be added.
    static bool IdsExhausted();
    static int RenameView(const QString &id, const QString &name);
    static void DeleteView(const QString &id);
    static bool ViewNameExists(const QString &name);
    static void GetGroupList(QMap<QString, QString> &map);
    static void GetViewList(QMap<QString, QString> &map, const QString &groupId);
    static void GetView(ViewRecord &record, const QString &id);
    // The views' windows that show a channel of the devices `gone` names go (the devices were deleted).
    static int RemoveDeviceWindows(const std::function<bool(int)> &gone);
    // The groups, and the views of each group by its id, from one reading of the file.
    static void GetTree(QMap<QString, QString> &groups, QMap<QString, QMap<QString, QString>> &views);

    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN) and once when one
    // is written again.
    static void SetSaveListener(SaveTroubleNotice::Listener listener);
    // Where the last damaged file was kept aside, once: the caller that tells the operator takes it.
    static QString TakeKeptAside();

    static TiXmlElement *FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value);
};
