#include "model/XMLViewInfo.h"

#include "app/CAppContext.h"
#include "model/StoreResult.h"
#include "model/XmlRecordFile.h"

#include <QtDebug>

namespace {
const char *const kGroups = "ViewGroud";
const char *const kGroup = "Groud";
const char *const kViews = "View";
const char *const kView = "monitor";
const char *const kWnd = "Wnd";

QString g_keptAside;

// "viewinfo.xml" loaded for one call. A file that is missing, empty or damaged becomes the default
// document and is written as such, but a damaged one only once a copy of it is kept aside: without
// a copy the file is left as it is and nothing is written over it.
class ViewFile : public XmlRecordFile
{
public:
    ViewFile() : XmlRecordFile(XMLViewInfo::FilePath(), "ViewInfo", kGroups, kGroup)
    {
        const int loaded = Load();
        if (loaded == STORE_OK && Root())
            return;
        if (loaded == STORE_DAMAGED) {
            g_keptAside = KeptAs();
            m_writable = !g_keptAside.isEmpty();
            qWarning("view store: %s is damaged; %s; starting with no views", qUtf8Printable(Path()),
                     m_writable ? qUtf8Printable(QStringLiteral("kept as ") + g_keptAside) : "no copy could be made");
        }
        MakeViewDefault();
        Write();
    }

    void MakeViewDefault()
    {
        MakeDefault();
        Root()->LinkEndChild(new TiXmlElement(kViews));
    }

    // STORE_DAMAGED while a damaged file has no copy: it is not written over.
    int Write()
    {
        if (!m_writable)
            return STORE_DAMAGED;
        const int saved = Save();
        if (saved != STORE_OK)
            qWarning("view store: %s could not be written; it is as it was", qUtf8Printable(Path()));
        return saved;
    }

    TiXmlElement *Section(const char *name) const { return Root()->FirstChildElement(name); }

    // The first group or view whose attribute is the value, searched below each child of the root.
    TiXmlElement *FindItem(const char *element, const char *attr, const QString &value) const
    {
        const QByteArray v = value.toUtf8();
        for (TiXmlElement *e = Root()->FirstChildElement(); e; e = e->NextSiblingElement())
            if (TiXmlElement *found = FindNode(e, element, attr, v.constData()))
                return found;
        return nullptr;
    }

    // The id for a new group or view; MaxID moves on past it.
    QString TakeId()
    {
        TiXmlElement *maxId = Section("MaxID");
        if (!maxId)
            return QStringLiteral("0");
        const int n = Attribute(maxId, "value").toInt();
        SetAttribute(maxId, "value", QString::number(n + 1));
        return QString::number(n);
    }

private:
    bool m_writable = true;
};

int Rename(const char *element, const QString &id, const QString &name)
{
    ViewFile file;
    TiXmlElement *e = file.FindItem(element, "id", id);
    if (!e)
        return STORE_NOT_FOUND;
    XmlRecordFile::SetAttribute(e, "Name", name);
    return file.Write();
}

void ReadGroups(const ViewFile &file, QMap<QString, QString> &map)
{
    const TiXmlElement *groups = file.Section(kGroups);
    for (const TiXmlElement *g = groups ? groups->FirstChildElement(kGroup) : nullptr; g;
         g = g->NextSiblingElement(kGroup))
        map.insert(XmlRecordFile::Attribute(g, "id"), XmlRecordFile::Attribute(g, "Name"));
}

void Delete(const char *element, const QString &id)
{
    ViewFile file;
    if (TiXmlElement *e = file.FindItem(element, "id", id)) {
        file.Remove(e);
        file.Write();
    }
}
} // namespace

QString XMLViewInfo::FilePath()
{
    return XmlRecordFile::InDataFolder(CAppContext::GetInstance()->m_strViewInfoPath);
}

void XMLViewInfo::CreateDefaultFile()
{
    ViewFile file;
    file.MakeViewDefault();
    file.Write();
}

int XMLViewInfo::AddGroup(const QString &name)
{
    ViewFile file;
    TiXmlElement *groups = file.Section(kGroups);
    if (!groups)
        return STORE_NOT_LOADED;
    auto *group = new TiXmlElement(kGroup);
    XmlRecordFile::SetAttribute(group, "id", file.TakeId());
    XmlRecordFile::SetAttribute(group, "Name", name);
    groups->LinkEndChild(group);
    return file.Write();
}

int XMLViewInfo::RenameGroup(const QString &id, const QString &name)
{
    return Rename(kGroup, id, name);
}

void XMLViewInfo::DeleteGroup(const QString &id)
{
    Delete(kGroup, id);
}

bool XMLViewInfo::GroupNameExists(const QString &name)
{
    return ViewFile().FindItem(kGroup, "Name", name) != nullptr;
}

int XMLViewInfo::AddView(const ViewRecord &record)
{
    ViewFile file;
    TiXmlElement *views = file.Section(kViews);
    if (!views)
        return STORE_NOT_LOADED;
    auto *view = new TiXmlElement(kView);
    XmlRecordFile::SetAttribute(view, "id", file.TakeId());
    XmlRecordFile::SetAttribute(view, "Groudid", record.Groudid);
    XmlRecordFile::SetAttribute(view, "ScreenNumber", record.ScreenNumber);
    XmlRecordFile::SetAttribute(view, "Name", record.Name);
    for (const ViewWndRecord &w : record.wnds) {
        auto *wnd = new TiXmlElement(kWnd);
        XmlRecordFile::SetAttribute(wnd, "WndNo", w.WndNo);
        XmlRecordFile::SetAttribute(wnd, "RealPlayType", w.RealPlayType);
        XmlRecordFile::SetAttribute(wnd, "DevID", w.DevID);
        XmlRecordFile::SetAttribute(wnd, "ChannelNo", w.ChannelNo);
        XmlRecordFile::SetAttribute(wnd, "PlayStatus", w.PlayStatus);
        XmlRecordFile::SetAttribute(wnd, "ShowType", w.ShowType);
        XmlRecordFile::SetAttribute(wnd, "NerverFocus", w.NerverFocus);
        view->LinkEndChild(wnd);
    }
    views->LinkEndChild(view);
    return file.Write();
}

int XMLViewInfo::RenameView(const QString &id, const QString &name)
{
    return Rename(kView, id, name);
}

void XMLViewInfo::DeleteView(const QString &id)
{
    Delete(kView, id);
}

bool XMLViewInfo::ViewNameExists(const QString &name)
{
    return ViewFile().FindItem(kView, "Name", name) != nullptr;
}

void XMLViewInfo::GetGroupList(QMap<QString, QString> &map)
{
    ReadGroups(ViewFile(), map);
}

void XMLViewInfo::GetGroupsAndViews(QMap<QString, QString> &groups, QMap<QString, QMap<QString, QString>> &views)
{
    ViewFile file;
    ReadGroups(file, groups);
    const TiXmlElement *list = file.Section(kViews);
    for (const TiXmlElement *v = list ? list->FirstChildElement(kView) : nullptr; v; v = v->NextSiblingElement(kView)) {
        const QString group = XmlRecordFile::Attribute(v, "Groudid");
        if (groups.contains(group))
            views[group].insert(XmlRecordFile::Attribute(v, "id"), XmlRecordFile::Attribute(v, "Name"));
    }
}

void XMLViewInfo::GetViewList(QMap<QString, QString> &map, const QString &groupId)
{
    ViewFile file;
    const TiXmlElement *views = file.Section(kViews);
    for (const TiXmlElement *v = views ? views->FirstChildElement(kView) : nullptr; v; v = v->NextSiblingElement(kView))
        if (XmlRecordFile::Attribute(v, "Groudid") == groupId)
            map.insert(XmlRecordFile::Attribute(v, "id"), XmlRecordFile::Attribute(v, "Name"));
}

void XMLViewInfo::GetView(ViewRecord &record, const QString &id)
{
    ViewFile file;
    const TiXmlElement *views = file.Section(kViews);
    for (const TiXmlElement *v = views ? views->FirstChildElement(kView) : nullptr; v;
         v = v->NextSiblingElement(kView)) {
        if (XmlRecordFile::Attribute(v, "id") != id)
            continue;
        record.id = XmlRecordFile::Attribute(v, "id");
        record.Groudid = XmlRecordFile::Attribute(v, "Groudid");
        record.ScreenNumber = XmlRecordFile::Attribute(v, "ScreenNumber");
        record.Name = XmlRecordFile::Attribute(v, "Name");
        for (const TiXmlElement *w = v->FirstChildElement(kWnd); w; w = w->NextSiblingElement(kWnd)) {
            ViewWndRecord wnd;
            wnd.WndNo = XmlRecordFile::Attribute(w, "WndNo");
            wnd.RealPlayType = XmlRecordFile::Attribute(w, "RealPlayType");
            wnd.DevID = XmlRecordFile::Attribute(w, "DevID");
            wnd.ChannelNo = XmlRecordFile::Attribute(w, "ChannelNo");
            wnd.PlayStatus = XmlRecordFile::Attribute(w, "PlayStatus");
            wnd.ShowType = XmlRecordFile::Attribute(w, "ShowType");
            wnd.NerverFocus = XmlRecordFile::Attribute(w, "NerverFocus");
            record.wnds.append(wnd);
        }
        return;
    }
}

QString XMLViewInfo::TakeKeptAside()
{
    QString kept;
    kept.swap(g_keptAside);
    return kept;
}

TiXmlElement *XMLViewInfo::FindNode(TiXmlNode *start, const char *element, const char *attr, const char *value)
{
    return XmlRecordFile::FindNode(start, element, attr, value);
}
