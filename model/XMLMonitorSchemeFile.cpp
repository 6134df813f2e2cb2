// "MonitorScheme.xml": reading and writing the tour plans model.
#include "model/XMLMonitorScheme.h"

#include "model/XMLChannel.h"
#include "model/XMLItemTask.h"
#include "model/XMLPlan.h"
#include "model/XMLProject.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"
#include "model/XmlRecordReader.h"

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <tinyxml.h>

namespace {
// A channel is added only when all five numbers are read; the && chain stops at the first missing
// attribute, so need notes that one and the channel is skipped.
void readWindow(const TiXmlElement *w, XMLWindow *window, XmlRecordReader &need)
{
    for (const TiXmlElement *c = w->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
        int v[5];
        if (need.Required(c, "id", &v[0]) && need.Required(c, "no", &v[1]) && need.Required(c, "subStream", &v[2])
            && need.Required(c, "timeSpan", &v[3]) && need.Required(c, "presetPos", &v[4]))
            window->AddChannel(v[0], v[1], v[2], v[3], v[4]);
    }
}

// A task lacking id, windows, name or time is skipped with all it holds; its name is asked for
// only once both numbers are read.
void readPlan(const TiXmlElement *p, XMLPlan *plan, XmlRecordReader &need)
{
    for (const TiXmlElement *t = p->FirstChildElement("Task"); t; t = t->NextSiblingElement("Task")) {
        int id = 0, windows = 0, time = 0;
        const bool numbers = need.Required(t, "id", &id) && need.Required(t, "windows", &windows);
        const char *name = numbers ? need.Text(t, "name") : nullptr;
        if (!name || !need.Required(t, "time", &time))
            continue;
        // A count beyond the 64 slots would send every walk of the windows past the table.
        windows = qBound(0, windows, XMLTask::kMaxWindows);
        auto *task = new XMLTask(id, name, windows, time);
        // The plan takes the task only on 0; when refused, the task is deleted here and its Window
        // elements are not read.
        if (plan->AddTask(task) != 0) {
            delete task;
            continue;
        }
        // The slots are made before the Window elements are walked, so GetWindow has windows to
        // hand back.
        task->InitWindows(windows);
        for (const TiXmlElement *w = t->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
            int number = 0;
            if (!need.Required(w, "wndNO", &number))
                continue;
            // Numbers outside 1..64 name no window (and -1 of INT_MIN is not computed).
            if (XMLWindow *window = number >= 1 ? task->GetWindow(number - 1) : nullptr)
                readWindow(w, window, need);
        }
    }
}
} // namespace

// Both lists are emptied first, so a file that cannot be read leaves the model empty, and a
// damaged one leaves only what was read before the damage.
int XMLMonitorScheme::Load(const char *path, StoresReadInPart *readInPart)
{
    if (!path)
        return fail(INVALID_PARAM, "Invalid Param");
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ClearProjects();
    ClearPlans();
    m_path = path;
    const QString file = QString::fromUtf8(path);
    // Taken before the file is read and handed, with the file, the plan count and a callback that
    // saves this scheme, to RegisterIfKept below.
    const int begun = StoresReadInPart::LoadBegins();
    // The lambda lets each early return still reach the registration below.
    const int result = [&] {
        TiXmlDocument doc;
        const XmlDocumentFile::LoadResult loaded = XmlDocumentFile::Load(file, &doc);
        if (loaded < 0)
            return fail(FILE_FAILED, "Load File Failed");
        const int parsed = Parse(&doc);
        // What Parse read from a damaged file stays in the model, but the load answers
        // FILE_FAILED.
        if (loaded == XmlDocumentFile::LOADED_DAMAGED)
            return fail(FILE_FAILED, "Load File Failed");
        // What was skipped or renumbered, or a file not ours, is gone from the next save: keep the file.
        if (parsed == ATTRIBUTE_MISSING || parsed == RENUMBERED || parsed == NO_ROOT)
            XmlFileReader::KeepAside(file);
        return parsed;
    }();
    // Runs after every outcome; the callback counts as done only when Save answers OK.
    m_readInPart =
        StoresReadInPart::RegisterIfKept(readInPart, begun, file, m_plans.size(), [this] { return Save() == OK; });
    return result;
}

int XMLMonitorScheme::Parse(const TiXmlDocument *doc)
{
    // A null document is answered as a file without the root.
    const TiXmlElement *root = doc ? doc->FirstChildElement("MonitorScheme") : nullptr;
    if (!root)
        return fail(NO_ROOT, "Not Found Root Node");
    // Load already holds the mutex; the recursive lock lets Parse take it again, and a direct
    // caller gets it here.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    XmlRecordReader need;
    // Without a Plans element no plans are read and the counter keeps the value it had.
    if (const TiXmlElement *plans = root->FirstChildElement("Plans")) {
        // Without it the plans are read all the same: the ids they hold are passed over when
        // new ones are handed out.
        need.Required(plans, "idCreator", &m_idCreator);
        // An id beyond 8 bits, or one an earlier plan holds, would make a lookup or a delete by
        // id take the wrong plan: such a plan gets a new id once every plan's own is known.
        QSet<int> held;
        QList<XMLPlan *> renumber;
        for (const TiXmlElement *p = plans->FirstChildElement("Plan"); p; p = p->NextSiblingElement("Plan")) {
            int id = 0;
            const char *name = need.Required(p, "idPlan", &id) ? need.Text(p, "name") : nullptr;
            if (!name)
                continue;
            // Appended at once so plans keep file order; a plan to be renumbered keeps id 0 until
            // the pass below.
            auto *plan = new XMLPlan(0, name);
            m_plans.append(plan);
            // Example: idPlan 200 is beyond INT8_MAX and is renumbered; of two plans both holding
            // 5, the first keeps 5 and the second is renumbered.
            if (id < INT8_MIN || id > INT8_MAX || held.contains(id)) {
                renumber.append(plan);
            } else {
                plan->SetId(id);
                held.insert(id);
            }
            readPlan(p, plan, need);
        }
        // Each plan here marks the read as not whole, so Parse answers RENUMBERED when no
        // attribute was missing. Example: counter 10 from the file, 11 and 12 held: draws 11 and
        // 12 are passed over and the plan gets 13.
        for (XMLPlan *plan : renumber) {
            need.Lost();
            if (held.size() >= kPlanIds) { // no id left: refused
                m_plans.removeOne(plan);
                delete plan;
                continue;
            }
            int id = NextPlanId();
            // Narrowed as addPlanLocked does; fewer than 256 values are held and any 256
            // successive draws cover every 8-bit value, so the loop ends.
            while (held.contains(static_cast<int8_t>(id)))
                id = NextPlanId();
            plan->SetId(id);
            held.insert(plan->GetId());
        }
    }
    if (const TiXmlElement *projects = root->FirstChildElement("Projects")) {
        for (const TiXmlElement *p = projects->FirstChildElement("Project"); p; p = p->NextSiblingElement("Project")) {
            const char *name = need.Text(p, "name");
            if (!name)
                continue;
            // AddProject locks again and keeps file order; projects with the same name are all
            // kept.
            XMLProject *project = AddProject(name);
            for (const TiXmlElement *i = p->FirstChildElement("ITask"); i; i = i->NextSiblingElement("ITask")) {
                int v[3];
                // The times are read with ANY_32_BITS into int and cast back to uint32_t, the type
                // the model keeps and Build writes.
                if (need.Required(i, "id", &v[0]) && need.Required(i, "beginTime", &v[1], XmlDocumentFile::ANY_32_BITS)
                    && need.Required(i, "endTime", &v[2], XmlDocumentFile::ANY_32_BITS))
                    project->AddItemTask(v[0], static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]));
            }
        }
    }
    // A missing attribute outranks renumbering, and the text names the first one that could not be
    // read; either way what was read stays in the model.
    if (!need.FirstUnread().isEmpty())
        return fail(ATTRIBUTE_MISSING, "Not Found Attribute=[" + need.FirstUnread() + "]");
    if (!need.Whole())
        return fail(RENUMBERED, "Plan Ids Renumbered");
    return OK;
}

int XMLMonitorScheme::Build(TiXmlDocument *doc) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // LinkEndChild hands each node to its parent, so the whole tree is freed with doc.
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("MonitorScheme");
    // Walked without the lists' cursors, which the pages may be using.
    if (!m_plans.isEmpty()) {
        // Plans and idCreator are written only when a plan exists; a file without them gives Parse
        // no Plans element.
        auto *plans = new TiXmlElement("Plans");
        XmlDocumentFile::WriteNumber(plans, "idCreator", m_idCreator);
        for (const XMLPlan *plan : m_plans) {
            auto *p = new TiXmlElement("Plan");
            XmlDocumentFile::WriteNumber(p, "idPlan", plan->GetId());
            p->SetAttribute("name", plan->GetName());
            for (const XMLTask *task : plan->Tasks()) {
                auto *t = new TiXmlElement("Task");
                XmlDocumentFile::WriteNumber(t, "id", task->GetId());
                t->SetAttribute("name", task->GetName());
                XmlDocumentFile::WriteNumber(t, "windows", task->GetWindowCount());
                XmlDocumentFile::WriteNumber(t, "time", task->GetTime());
                // Walks the counted slots, not the elements once read: a window without channels
                // still gets an empty Window element, and a null slot is left out.
                for (int i = 0; i < task->GetWindowCount(); ++i) {
                    const XMLWindow *window = task->GetWindow(i);
                    if (!window)
                        continue;
                    auto *w = new TiXmlElement("Window");
                    // Written 1-based; readPlan subtracts 1 again, so slot 0 is wndNO 1.
                    XmlDocumentFile::WriteNumber(w, "wndNO", window->GetIndex() + 1);
                    for (const XMLChannel *channel : window->Channels()) {
                        auto *c = new TiXmlElement("Channel");
                        XmlDocumentFile::WriteNumber(c, "id", channel->id);
                        XmlDocumentFile::WriteNumber(c, "no", channel->no);
                        XmlDocumentFile::WriteNumber(c, "subStream", channel->subStream);
                        XmlDocumentFile::WriteNumber(c, "timeSpan", channel->timeSpan);
                        XmlDocumentFile::WriteNumber(c, "presetPos", channel->presetPos);
                        w->LinkEndChild(c);
                    }
                    t->LinkEndChild(w);
                }
                p->LinkEndChild(t);
            }
            plans->LinkEndChild(p);
        }
        root->LinkEndChild(plans);
    }
    // Written only when a project exists; each entry keeps its plan id and its two times as
    // unsigned numbers.
    if (!m_projects.isEmpty()) {
        auto *projects = new TiXmlElement("Projects");
        for (const XMLProject *project : m_projects) {
            auto *p = new TiXmlElement("Project");
            p->SetAttribute("name", project->GetName());
            for (const XMLItemTask *item : project->ItemTasks()) {
                auto *i = new TiXmlElement("ITask");
                XmlDocumentFile::WriteNumber(i, "id", item->id);
                XmlDocumentFile::WriteNumber(i, "beginTime", uint32_t(item->beginTime));
                XmlDocumentFile::WriteNumber(i, "endTime", uint32_t(item->endTime));
                p->LinkEndChild(i);
            }
            projects->LinkEndChild(p);
        }
        root->LinkEndChild(projects);
    }
    doc->LinkEndChild(root);
    // Nothing here can fail; Save still checks for a negative result.
    return OK;
}

int XMLMonitorScheme::Save()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The path is set only by Load, so before one there is nowhere to write.
    if (m_path.isEmpty())
        return fail(INVALID_PARAM, "Invalid Param");
    TiXmlDocument doc;
    const int built = Build(&doc);
    if (built < 0)
        return fail(built, "Packet XML Failed");
    XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
    // The whole document is rendered and written in one call; on failure the model is untouched,
    // so the next Save writes all of it.
    const bool written = XmlFileWriter::Write(QString::fromUtf8(m_path), XmlDocumentFile::Render(doc), &why);
    // Every outcome is reported; the notice tells its listener only when writes start failing or
    // succeed again, with a file refused as too large told apart.
    m_saveTrouble.Saved(written, QString::fromUtf8(m_path), why == XmlFileWriter::TOO_LARGE);
    return written ? OK : fail(FILE_FAILED, "Save File Failed");
}
