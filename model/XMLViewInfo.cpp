#include "model/XMLViewInfo.h"

#include "app/CAppContext.h"
#include "model/StoreResult.h"
#include "model/XmlFileReader.h"
#include "model/XmlRecordFile.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <cstring>

#include <QtDebug>

namespace {
const char *const kGroups = "ViewGroud";
const char *const kGroup = "Groud";
const char *const kViews = "View";
const char *const kView = "monitor";
const char *const kWnd = "Wnd";

QString g_keptAside;
SaveTroubleNotice g_viewSaveTrouble(false);

// An id as the store gives them out: plain decimal from 0 below INT_MAX; -1 for any other text.
qint64 idOf(const TiXmlElement *e)
{
    const char *text = e->Attribute("id");
    bool ok = false;
    const qint64 id = text ? QByteArray(text).toLongLong(&ok) : -1;
    return ok && id >= 0 && id < INT32_MAX && QByteArray::number(id) == text ? id : -1;
}

// "viewinfo.xml" loaded for one call. A file that is missing, empty or damaged becomes the default
// document and is written as such, but a damaged one only once a copy of it is kept aside: without
// a copy the file is left as it is and nothing is written over it. Groups and views share one
// counter of ids; a listed group or view whose id is not one the store gives out, or that an
// earlier one holds, is renumbered the same way (or, no id left, dropped), and the file is written
// so, after a copy of it is kept aside.
class ViewFile : public XmlRecordFile
{
public:
    ViewFile() : XmlRecordFile(XMLViewInfo::FilePath(), "ViewInfo", kGroups, kGroup)
    {
        ReportSavesTo(&g_viewSaveTrouble);
        const int loaded = Load();
        if (loaded == STORE_OK && Root()) {
            Renumber();
            return;
        }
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
        m_nextId = 0;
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

    // The groups (in "ViewGroud") or views (in "View") that the lists show, in file order.
    QList<TiXmlElement *> Listed(const char *element) const
    {
        QList<TiXmlElement *> listed;
        TiXmlElement *section = Section(std::strcmp(element, kGroup) == 0 ? kGroups : kViews);
        for (TiXmlElement *e = section ? section->FirstChildElement(element) : nullptr; e;
             e = e->NextSiblingElement(element))
            listed.append(e);
        return listed;
    }

    // The listed group or view of that id.
    TiXmlElement *FindListed(const char *element, const QString &id) const
    {
        for (TiXmlElement *e : Listed(element))
            if (Attribute(e, "id") == id)
                return e;
        return nullptr;
    }

    bool IdsExhausted() const { return m_nextId >= INT32_MAX; }

    // The id for a new group or view, MaxID moved on past it; empty when every id has been given out.
    QString TakeId()
    {
        if (IdsExhausted())
            return QString();
        QString id = QString::number(m_nextId++);
        if (TiXmlElement *maxId = Section("MaxID"))
            SetAttribute(maxId, "value", QString::number(m_nextId));
        return id;
    }

private:
    void Renumber()
    {
        // The counter: MaxID, raised past every id in use; a MaxID beyond INT_MAX has none left.
        const TiXmlElement *maxId = Section("MaxID");
        bool number = false;
        const qint64 stored = maxId ? Attribute(maxId, "value").toLongLong(&number) : 0;
        qint64 next = number ? qBound<qint64>(0, stored, INT32_MAX) : 0;
        const QList<TiXmlElement *> listed = Listed(kGroup) + Listed(kView);
        QSet<qint64> held;
        QList<TiXmlElement *> renumber;
        for (TiXmlElement *e : listed) {
            const qint64 id = idOf(e);
            if (id < 0 || held.contains(id)) {
                renumber.append(e);
                continue;
            }
            held.insert(id);
            next = qMax(next, id + 1);
        }
        m_nextId = next;
        if (renumber.isEmpty())
            return;
        // The file as it was is kept before anything is written over it.
        g_keptAside = XmlFileReader::KeepAside(Path());
        m_writable = !g_keptAside.isEmpty();
        int renumbered = 0;
        int dropped = 0;
        for (TiXmlElement *e : renumber) {
            const QString id = TakeId();
            if (id.isEmpty()) {
                Remove(e);
                ++dropped;
            } else {
                SetAttribute(e, "id", id);
                ++renumbered;
            }
        }
        QStringList done;
        if (renumbered > 0)
            done << QStringLiteral("%1 renumbered").arg(renumbered);
        if (dropped > 0)
            done << QStringLiteral("%1 dropped, every id having been given out").arg(dropped);
        qWarning("view store: %s held ids given twice or not given by the store; %s; %s", qUtf8Printable(Path()),
                 qUtf8Printable(done.join(QStringLiteral(", "))),
                 m_writable ? qUtf8Printable(QStringLiteral("kept as ") + g_keptAside) : "no copy could be made");
        Write();
    }

    bool m_writable = true;
    qint64 m_nextId = 0;
};

int Rename(const char *element, const QString &id, const QString &name)
{
    ViewFile file;
    TiXmlElement *e = file.FindListed(element, id);
    if (!e)
        return STORE_NOT_FOUND;
    XmlRecordFile::SetAttribute(e, "Name", name);
    return file.Write();
}

void Delete(const char *element, const QString &id)
{
    ViewFile file;
    if (TiXmlElement *e = file.FindListed(element, id)) {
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
    const QString id = file.TakeId();
    if (id.isEmpty())
        return STORE_FULL;
    auto *group = new TiXmlElement(kGroup);
    XmlRecordFile::SetAttribute(group, "id", id);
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
    const QString id = file.TakeId();
    if (id.isEmpty())
        return STORE_FULL;
    auto *view = new TiXmlElement(kView);
    XmlRecordFile::SetAttribute(view, "id", id);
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

bool XMLViewInfo::IdsExhausted()
{
    return ViewFile().IdsExhausted();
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
    ViewFile file;
    for (const TiXmlElement *g : file.Listed(kGroup))
        map.insert(XmlRecordFile::Attribute(g, "id"), XmlRecordFile::Attribute(g, "Name"));
}

void XMLViewInfo::GetViewList(QMap<QString, QString> &map, const QString &groupId)
{
    ViewFile file;
    for (const TiXmlElement *v : file.Listed(kView))
        if (XmlRecordFile::Attribute(v, "Groudid") == groupId)
            map.insert(XmlRecordFile::Attribute(v, "id"), XmlRecordFile::Attribute(v, "Name"));
}

void XMLViewInfo::GetTree(QMap<QString, QString> &groups, QMap<QString, QMap<QString, QString>> &views)
{
    ViewFile file;
    for (const TiXmlElement *g : file.Listed(kGroup))
        groups.insert(XmlRecordFile::Attribute(g, "id"), XmlRecordFile::Attribute(g, "Name"));
    for (const TiXmlElement *v : file.Listed(kView)) {
        const QString group = XmlRecordFile::Attribute(v, "Groudid");
        if (groups.contains(group))
            views[group].insert(XmlRecordFile::Attribute(v, "id"), XmlRecordFile::Attribute(v, "Name"));
    }
}

void XMLViewInfo::GetView(ViewRecord &record, const QString &id)
{
    ViewFile file;
    const TiXmlElement *v = file.FindListed(kView, id);
    if (!v)
        return;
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
}

int XMLViewInfo::RemoveDeviceWindows(const std::function<bool(int)> &gone)
{
    // A file that is not there names nothing: it is not made for this.
    if (!QFileInfo::exists(FilePath()))
        return STORE_OK;
    ViewFile file;
    bool changed = false;
    for (TiXmlElement *v : file.Listed(kView)) {
        for (TiXmlElement *w = v->FirstChildElement(kWnd); w;) {
            TiXmlElement *next = w->NextSiblingElement(kWnd);
            bool number = false;
            const int device = XmlRecordFile::Attribute(w, "DevID").toInt(&number);
            if (number && gone(device)) {
                v->RemoveChild(w);
                changed = true;
            }
            w = next;
        }
    }
    return changed ? file.Write() : STORE_OK;
}

void XMLViewInfo::SetSaveListener(SaveTroubleNotice::Listener listener)
{
    g_viewSaveTrouble.SetListener(std::move(listener));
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
