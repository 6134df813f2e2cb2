/*
 * Shows the tasks of one tour plan as cards of equal size in a flow layout, with an add-task
 * button kept first, so the card of task i sits at list index i + 1. One editor dialog is made
 * once and reused for every add and edit. A new task is made with default values, run through the
 * editor and handed to the plan only on OK, while an edit works on a scratch copy that is copied
 * back on OK. Deletes and swaps change the plan under the scheme lock first, then the item list
 * and the layout at the same positions.
 */
#include "pages/liveview/CTasksWidget.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CTaskItem.h"
#include "widgets/FlowLayout.h"

#include <QIcon>
#include <QPushButton>
#include <memory>

namespace {
// The window count and the time given to every new task, together with the translated default
// name.
enum { NEW_TASK_WINDOWS = 4, NEW_TASK_SECONDS = 10 };

XMLTask *NewTask()
{
    const QByteArray name = CInitLanguage::GetInstance()->translate(QStringLiteral("TourTask.New Task")).toUtf8();
    return new XMLTask(-1, name.constData(), NEW_TASK_WINDOWS, NEW_TASK_SECONDS);
}
} // namespace

CTasksWidget::CTasksWidget(QWidget *parent) : QWidget(parent)
{
    m_layout = new FlowLayout(this, -1, -1, -1);
    m_layout->setContentsMargins(50, 30, 50, 30);
    // Every item, the add button included, gets the same fixed size in the layout.
    m_layout->setFixedItemSize(QSize(CARD_WIDTH, CARD_HEIGHT));
    // A child window: kept above the window of the page, and placed on it.
    m_editor = new CTaskEditDialog(this);
    m_editor->resize(960, 720);
}

CTasksWidget::~CTasksWidget()
{
    // Deleting the editor takes it out of the widget's children, so QWidget's destructor does not
    // delete it again.
    delete m_editor;
}

std::unique_lock<std::recursive_mutex> CTasksWidget::LockScheme()
{
    CDataCenter *center = CDataCenter::GetInstance();
    // With no data center this returns a unique_lock that owns no mutex, and callers go on
    // unlocked.
    return center ? center->GetMonitorScheme()->Lock() : std::unique_lock<std::recursive_mutex>();
}

CTaskItem *CTasksWidget::AddCard(XMLTask *task)
{
    auto *card = new CTaskItem;
    card->setTask(task);
    connect(card, &CTaskItem::sig_btnEditclick, this, &CTasksWidget::slot_btnEditclick);
    connect(card, &CTaskItem::sig_btnDeleteclick, this, &CTasksWidget::slot_btnDeleteclick);
    connect(card, &CTaskItem::sig_save, this, &CTasksWidget::sig_save);
    connect(card, &CTaskItem::sig_swap, this, &CTasksWidget::slot_swap);
    m_items.append(card);
    return card;
}

void CTasksWidget::setPlan(XMLPlan *plan)
{
    // Deleting a widget also takes it out of the layout, so the layout ends up empty too.
    while (!m_items.isEmpty())
        delete m_items.takeLast();
    m_plan = plan;
    if (!plan)
        return;
    auto *add = new QPushButton;
    add->setObjectName(QStringLiteral("btnAddTask"));
    add->setIcon(QIcon(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/TourTask/AddTask.png")));
    add->setIconSize(QSize(48, 48));
    connect(add, &QPushButton::clicked, this, &CTasksWidget::slot_AddTask);
    // The add button is item 0; slot_swap depends on this offset of one.
    m_items.append(add);
    {
        // The lock covers only the reading of the plan's tasks; the layout is filled after it is
        // released.
        auto lock = LockScheme();
        for (XMLTask *task : plan->Tasks())
            AddCard(task);
    }
    for (QWidget *item : m_items)
        m_layout->addFixedWidget(item);
}

void CTasksWidget::slot_AddTask()
{
    if (!m_plan)
        return;
    // The unique_ptr frees the task on cancel or when the plan refuses it.
    std::unique_ptr<XMLTask> task(NewTask());
    m_editor->setTask(task.get());
    const int result = m_editor->exec();
    // Cleared before the task can be freed, so the editor keeps no pointer to it.
    m_editor->setTask(nullptr);
    // 1 is QDialog::Accepted; any other result drops the new task.
    if (result != 1)
        return;
    {
        auto lock = LockScheme();
        // A nonzero result means no card is made, and the task is freed on return.
        if (m_plan->AddTask(task.get()) != 0)
            return;
    }
    // The plan owns the task now.
    XMLTask *added = task.release();
    m_layout->addFixedWidget(AddCard(added));
    emit sig_save();
}

void CTasksWidget::slot_btnEditclick()
{
    auto *card = qobject_cast<CTaskItem *>(sender());
    // The list check ignores signals from a card that is no longer shown.
    if (!card || !m_items.contains(card) || !card->task())
        return;
    // The editor only changes the copy, so a cancelled edit leaves the plan's task as it was, and
    // the real task changes in one CopyFrom under the lock.
    std::unique_ptr<XMLTask> scratch(NewTask());
    scratch->CopyFrom(card->task());
    m_editor->setTask(scratch.get());
    const int result = m_editor->exec();
    // The editor must not keep the scratch task it no longer has.
    m_editor->setTask(nullptr);
    if (result != 1)
        return;
    {
        auto lock = LockScheme();
        card->task()->CopyFrom(scratch.get());
    }
    card->refreshView();
    emit sig_save();
}

void CTasksWidget::slot_btnDeleteclick()
{
    auto *card = qobject_cast<CTaskItem *>(sender());
    if (!card || !m_items.contains(card) || !m_plan)
        return;
    {
        auto lock = LockScheme();
        // The card is removed even when it has no task.
        if (card->task())
            m_plan->RemoveTask(card->task()->GetId());
    }
    m_items.removeOne(card);
    m_layout->removeWidget(card);
    card->hide();
    // The card is the sender: it goes once its signal has returned.
    card->deleteLater();
    emit sig_save();
}

void CTasksWidget::slot_swap(long long source, long long target)
{
    int a = -1, b = -1;
    // Starts at 1 to skip the add button.
    for (int i = 1; i < m_items.size(); ++i) {
        if (reinterpret_cast<long long>(m_items[i]) == source)
            a = i;
        if (reinterpret_cast<long long>(m_items[i]) == target)
            b = i;
    }
    if (a < 0 || b < 0 || a == b || !m_plan)
        return;
    {
        auto lock = LockScheme();
        // For example, cards at 2 and 4 are tasks 1 and 3, so the plan needs at least 4 tasks.
        if (a - 1 >= m_plan->GetTaskCount() || b - 1 >= m_plan->GetTaskCount())
            return;
        m_plan->SwapTasks(a - 1, b - 1);
    }
    // Swapped at the same positions as in the plan, so the list order keeps matching the task
    // order.
    m_items.swapItemsAt(a, b);
    m_layout->swapItems(a, b);
}
