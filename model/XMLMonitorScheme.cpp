/*
 * Holds the scheme's plans and projects as lists it owns, each walked by one shared cursor, and
 * hands out 8-bit plan ids from a counter that wraps. Each change of the lists takes the recursive
 * mutex, so one change may call another that locks again, as RemovePlanByName does through
 * RemovePlanById. Removing a plan ends the plan cursor and strips its entries from every project;
 * clearing the plans restarts the counter at zero.
 */
#include "model/XMLMonitorScheme.h"

#include "model/XMLPlan.h"
#include "model/XMLProject.h"

#include <cstdint>
#include <cstring>

namespace {
// Exact, case-sensitive byte comparison of two C strings.
bool sameName(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}
} // namespace

XMLMonitorScheme::XMLMonitorScheme() = default;

// Deletes every project and plan the scheme owns.
XMLMonitorScheme::~XMLMonitorScheme()
{
    ClearProjects();
    ClearPlans();
}

// Example: at INT_MAX the next call gives INT_MIN; narrowed to 8 bits, as callers do, 128 becomes
// -128.
int XMLMonitorScheme::NextPlanId()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Wraps like the 8-bit ids it feeds instead of overflowing.
    m_idCreator = static_cast<int>(static_cast<uint32_t>(m_idCreator) + 1u);
    return m_idCreator;
}

// Caller holds m_mutex. With fewer than kPlanIds plans some 8-bit value is free, and any 256
// successive draws cover every one, so the loop ends. Example: counter at 127 with a plan holding
// -128: draw 128 narrows to -128 and is passed over, then 129 is tried.
int XMLMonitorScheme::addPlanLocked(XMLPlan *plan)
{
    if (m_plans.size() >= kPlanIds)
        return -1;
    // Once the 8-bit id has wrapped, ids still held are passed over: a lookup by id, a delete
    // and the restored tour must each find one plan.
    for (;;) {
        const int id = NextPlanId();
        if (!FindPlanById(static_cast<int8_t>(id))) {
            plan->SetId(id);
            break;
        }
    }
    m_plans.append(plan);
    return 0;
}

XMLPlan *XMLMonitorScheme::AddPlan(const char *name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Made with id 0; addPlanLocked sets the real one, or the plan is deleted here when refused.
    auto *plan = new XMLPlan(0, name);
    if (addPlanLocked(plan) != 0) {
        delete plan;
        return nullptr;
    }
    return plan;
}

int XMLMonitorScheme::AddPlan(XMLPlan *plan)
{
    if (!plan)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return addPlanLocked(plan);
}

// A linear scan that takes no lock; callers that change the list hold m_mutex around it.
XMLPlan *XMLMonitorScheme::FindPlanById(int id) const
{
    for (XMLPlan *plan : m_plans) {
        if (plan->GetId() == id)
            return plan;
    }
    return nullptr;
}

XMLPlan *XMLMonitorScheme::FindPlanByName(const char *name) const
{
    if (!name)
        return nullptr;
    for (XMLPlan *plan : m_plans) {
        if (sameName(plan->GetName(), name))
            return plan;
    }
    return nullptr;
}

int XMLMonitorScheme::RemovePlanById(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    XMLPlan *plan = FindPlanById(id);
    if (!plan)
        return -1;
    // The cursor is ended so a walk does not step on from the removed plan, and projects lose
    // their entries for it before it is deleted.
    m_plans.removeOne(plan);
    m_planCursor.End();
    RemoveItemTasksByPlanId(id);
    delete plan;
    return 0;
}

int XMLMonitorScheme::RemovePlanByName(const char *name)
{
    if (!name)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    XMLPlan *plan = FindPlanByName(name);
    if (!plan)
        return -1;
    // Locks m_mutex again, which the recursive mutex allows.
    return RemovePlanById(plan->GetId());
}

XMLPlan *XMLMonitorScheme::GetFirstPlan()
{
    return m_planCursor.First(m_plans);
}

XMLPlan *XMLMonitorScheme::GetNextPlan()
{
    return m_planCursor.Next(m_plans);
}

void XMLMonitorScheme::ClearPlans()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    qDeleteAll(m_plans);
    m_plans.clear();
    m_planCursor.End();
    // New ids start again from 1.
    m_idCreator = 0;
}

std::unique_ptr<XMLPlan> XMLMonitorScheme::ClonePlanById(int id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const XMLPlan *plan = FindPlanById(id);
    return std::unique_ptr<XMLPlan>(plan ? plan->Clone() : nullptr);
}

XMLProject *XMLMonitorScheme::AddProject(const char *name)
{
    if (!name)
        return nullptr;
    auto *project = new XMLProject(name);
    // Cannot fail for a non-null project, so the new one is always returned, owned by the scheme.
    AddProject(project);
    return project;
}

int XMLMonitorScheme::AddProject(XMLProject *project)
{
    if (!project)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_projects.append(project);
    return 0;
}

XMLProject *XMLMonitorScheme::FindProjectByName(const char *name) const
{
    if (!name)
        return nullptr;
    for (XMLProject *project : m_projects) {
        if (sameName(project->GetName(), name))
            return project;
    }
    return nullptr;
}

int XMLMonitorScheme::RemoveProjectByName(const char *name)
{
    if (!name)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (XMLProject *project = FindProjectByName(name)) {
        m_projects.removeOne(project);
        m_projectCursor.End();
        delete project;
    }
    return 0;
}

XMLProject *XMLMonitorScheme::GetFirstProject()
{
    return m_projectCursor.First(m_projects);
}

XMLProject *XMLMonitorScheme::GetNextProject()
{
    return m_projectCursor.Next(m_projects);
}

void XMLMonitorScheme::ClearProjects()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    qDeleteAll(m_projects);
    m_projects.clear();
    m_projectCursor.End();
}

void XMLMonitorScheme::RemoveItemTasksByPlanId(int planId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (XMLProject *project : m_projects)
        project->RemoveItemTasksById(planId);
}

// Keeps the text for GetErrorText and passes the code through, so callers return fail(...) in one
// step.
int XMLMonitorScheme::fail(int code, const QByteArray &text)
{
    m_error = text;
    return code;
}
