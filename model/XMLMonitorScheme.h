#pragma once

#include "app/StoresReadInPart.h"
#include "model/ListCursor.h"
#include "model/SaveTroubleNotice.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <mutex>

class TiXmlDocument;
class XMLPlan;
class XMLProject;

// The tour plans and the projects (daily schedules) of "MonitorScheme.xml" in the data folder.
// It owns everything it holds. Each list has one cursor, shared by all callers on the GUI thread.
//
// Lock: the tour runner reads the running plan from its own thread, so the GUI thread holds
// Lock() while it changes a plan, its tasks, windows or channels (the pages' edits, the task
// editor's copy back). The runner never touches the live plan: ClonePlanById gives it a copy
// of its own, taken under the same lock. Load, Save and the scheme's own changes lock
// themselves; the lock is recursive, so an edit may save while holding it.
class XMLMonitorScheme
{
public:
    enum Result {
        OK = 0,
        INVALID_PARAM = -101,
        FILE_FAILED = -102,
        NO_ROOT = -201,
        ATTRIBUTE_MISSING = -202,
        RENUMBERED = -203, // plans whose ids were beyond 8 bits or repeated got new ones (or, none left, were dropped)
    };
    // Plan ids are 8 bits wide: this many plans hold every id.
    static constexpr int kPlanIds = 256;

    XMLMonitorScheme();
    virtual ~XMLMonitorScheme();
    XMLMonitorScheme(const XMLMonitorScheme &) = delete;
    XMLMonitorScheme &operator=(const XMLMonitorScheme &) = delete;

    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock<std::recursive_mutex>(m_mutex); }

    // A new plan with the next free id; null for a null name, or when all 256 ids are held.
    XMLPlan *AddPlan(const char *name);
    // Takes the plan with the next free id; -1 for null or when all 256 ids are held.
    int AddPlan(XMLPlan *plan);
    int NextPlanId();
    XMLPlan *FindPlanById(int id) const;
    XMLPlan *FindPlanByName(const char *name) const;
    bool PlanNameExists(const char *name) const { return FindPlanByName(name); }
    // Also drops the projects' entries of that plan.
    int RemovePlanById(int id);
    int RemovePlanByName(const char *name);
    XMLPlan *GetFirstPlan();
    XMLPlan *GetNextPlan();
    void ClearPlans();
    // A copy of the plan with that id, owned by the caller (the tour runner); null when none.
    std::unique_ptr<XMLPlan> ClonePlanById(int id) const;
    const QList<XMLPlan *> &Plans() const { return m_plans; }
    int GetIdCreator() const { return m_idCreator; }

    XMLProject *AddProject(const char *name);
    int AddProject(XMLProject *project);
    XMLProject *FindProjectByName(const char *name) const;
    bool ProjectNameExists(const char *name) const { return FindProjectByName(name); }
    int RemoveProjectByName(const char *name);
    XMLProject *GetFirstProject();
    XMLProject *GetNextProject();
    void ClearProjects();
    void RemoveItemTasksByPlanId(int planId);
    const QList<XMLProject *> &Projects() const { return m_projects; }

    // "MonitorScheme.xml" (path as UTF-8). Load empties the model and reads what the file holds:
    // a damaged file gives what was read before the damage (kept aside, FILE_FAILED); an
    // element lacking a required attribute (or holding a number beyond 32 bits) is skipped with
    // what it holds and the rest is read (ATTRIBUTE_MISSING); a plan whose id is beyond 8 bits or
    // held by an earlier plan gets a new one (RENUMBERED). Either keeps a copy of the file aside,
    // since the next save writes the model; so does a file without "MonitorScheme" (NO_ROOT).
    // A load that kept a copy registers with `readInPart`, the start's registry, to be written
    // again once told.
    int Load(const char *path, StoresReadInPart *readInPart = nullptr);
    // Writes the whole model to the path of the last Load, in one step. What could not be written
    // stays in the model, and the next save writes it.
    int Save();
    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN) and once when one
    // is written again.
    void SetSaveListener(SaveTroubleNotice::Listener listener) { m_saveTrouble.SetListener(std::move(listener)); }
    int Parse(const TiXmlDocument *doc);
    int Build(TiXmlDocument *doc) const;
    const char *GetFilePath() const { return m_path.constData(); }
    // The text of the last failure of load, parse or save.
    const char *GetErrorText() const { return m_error.constData(); }

private:
    int addPlanLocked(XMLPlan *plan);
    int fail(int code, const QByteArray &text);

    QByteArray m_path;
    QList<XMLProject *> m_projects;
    ListCursor m_projectCursor;
    QList<XMLPlan *> m_plans;
    ListCursor m_planCursor;
    int m_idCreator = 0;
    QByteArray m_error;
    mutable std::recursive_mutex m_mutex;
    SaveTroubleNotice m_saveTrouble{false};
    StoresReadInPart::Registration m_readInPart;
};
