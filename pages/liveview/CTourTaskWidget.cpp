/*
 * Runs the tour plan page: a checkable, editable list of plans on the left and, on the right, the
 * task cards of the plan in the current row. The plans live in the data center's monitor scheme;
 * each list item holds only its plan's id under Qt::UserRole, and PlanOf looks the plan up again
 * by that id whenever one is needed. Adding, deleting and renaming a plan, and a save from the
 * task cards, all end in slot_save, which writes the scheme and emits sig_updatecmb. The list is
 * filled before any signal is connected, so loading it runs no slot.
 */
#include "pages/liveview/CTourTaskWidget.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "pages/liveview/CTasksWidget.h"
#include "widgets/CHintDialog.h"
#include "widgets/CIconButton.h"
#include "widgets/CLineDelegate.h"
#include "widgets/InformationBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Null when the data center has no instance. Callers check for null, except closeEditor, which
// calls it only after PlanOf has returned a plan, and PlanOf needs a scheme to do that.
XMLMonitorScheme *Scheme()
{
    CDataCenter *center = CDataCenter::GetInstance();
    return center ? center->GetMonitorScheme() : nullptr;
}
} // namespace

CTourTaskWidget::CTourTaskWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTourTaskWidget"));
    resize(905, 572);
    const CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/tourtasksheet.qss"), context->m_strResourceDir));
    // BuildForm has to come first because it creates m_list, m_checkAll and m_tasks, which the
    // lines below use.
    BuildForm();
    loadTourPlans();
    m_list->setItemDelegate(new CLineDelegate(m_list));
    connect(m_list, &QListWidget::itemClicked, this, &CTourTaskWidget::slot_onListItemCheckChange);
    connect(m_list, &QListWidget::currentRowChanged, this, &CTourTaskWidget::slot_currentRowChanged);
    // itemChanged fires for a toggled check box as well as for edited text, so closeEditor also
    // runs on check changes. That is why loads and bulk check changes block the list's signals.
    connect(m_list, &QListWidget::itemChanged, this, &CTourTaskWidget::closeEditor);
    connect(m_checkAll, &QCheckBox::clicked, this, &CTourTaskWidget::slot_Allclick);
    connect(m_tasks, &CTasksWidget::sig_save, this, &CTourTaskWidget::slot_save);
}

CTourTaskWidget::~CTourTaskWidget() = default;

void CTourTaskWidget::BuildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    grid->addWidget(central, 0, 0);
    auto *row = new QHBoxLayout(central);
    row->setSpacing(6);
    row->setContentsMargins(11, 11, 11, 11);

    auto *left = new QWidget(central);
    left->setObjectName(QStringLiteral("leftwnd"));
    left->setFixedWidth(210);
    row->addWidget(left);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setSpacing(0);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 15, 0, 15);
    const QString resources = CAppContext::GetInstance()->m_strResourceDir;
    // Each call creates an icon button in the left pane and adds it to the button row; the row
    // goes into the left column only once both buttons exist.
    auto button = [&](const char *name, const char *key, const char *image) {
        auto *b = new CIconButton(left);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(75);
        b->setText(Tr(key));
        b->setImage(resources + QString::fromLatin1(image));
        buttons->addWidget(b);
        return b;
    };
    connect(button("btnAdd", "TourTask.Add", "/TourTask/ADD.png"), &QPushButton::clicked, this,
            &CTourTaskWidget::slot_addItem);
    connect(button("btnDelete", "TourTask.Delete", "/TourTask/ListDelete.png"), &QPushButton::clicked, this,
            &CTourTaskWidget::slot_delete);
    leftColumn->addLayout(buttons);
    auto *all = new QWidget(left);
    all->setObjectName(QStringLiteral("AllWidget"));
    all->setFixedHeight(30);
    auto *allLayout = new QHBoxLayout(all);
    allLayout->setSpacing(0);
    allLayout->setContentsMargins(0, 0, 0, 0);
    m_checkAll = new QCheckBox(Tr("TourTask.Selete All Plans"), all);
    m_checkAll->setObjectName(QStringLiteral("checkAll"));
    m_checkAll->setFixedHeight(30);
    allLayout->addWidget(m_checkAll);
    leftColumn->addWidget(all);
    m_list = new QListWidget(left);
    m_list->setObjectName(QStringLiteral("Tourlist"));
    leftColumn->addWidget(m_list);

    auto *right = new QWidget(central);
    right->setObjectName(QStringLiteral("widget_2"));
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(right);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setSpacing(0);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(right);
    m_title->setObjectName(QStringLiteral("labTitle"));
    m_title->setMinimumHeight(30);
    rightColumn->addWidget(m_title);
    m_tasks = new CTasksWidget(right);
    m_tasks->setObjectName(QStringLiteral("TasksWidget"));
    m_tasks->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightColumn->addWidget(m_tasks);
}

QListWidgetItem *CTourTaskWidget::NewItem(const QString &text, int planId)
{
    // Setting any check state gives the item a check box; the plan id stored beside it is the only
    // link back to the store.
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, planId);
    item->setCheckState(Qt::Unchecked);
    return item;
}

XMLPlan *CTourTaskWidget::PlanOf(const QListWidgetItem *item)
{
    // The lookup runs on every call, so a plan removed from the store yields null instead of a
    // stale pointer.
    XMLMonitorScheme *scheme = Scheme();
    return item && scheme ? scheme->FindPlanById(item->data(Qt::UserRole).toInt()) : nullptr;
}

void CTourTaskWidget::loadTourPlans()
{
    // Appends one item per plan, in the scheme's order, without clearing items already in the
    // list.
    XMLMonitorScheme *scheme = Scheme();
    if (!scheme)
        return;
    // setFlags below changes an item that is already in the list and so emits itemChanged; the
    // blocker stops closeEditor from running and saving during the load.
    const QSignalBlocker quiet(m_list);
    // The scheme stays locked while its plan list is walked, so the list cannot change partway
    // through.
    auto lock = scheme->Lock();
    for (const XMLPlan *plan : scheme->Plans()) {
        QListWidgetItem *item = NewItem(QString::fromUtf8(plan->GetName()), plan->GetId());
        m_list->addItem(item);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

void CTourTaskWidget::slot_addItem()
{
    XMLMonitorScheme *scheme = Scheme();
    if (!scheme)
        return;
    const QString text = Tr("TourTask.New TourPlan");
    XMLPlan *plan = scheme->AddPlan(text.toUtf8().constData());
    // A null plan means the scheme gave out no id; nothing is added to the list in that case.
    if (!plan) {
        InformationBox::Show(Tr("TourTask.Every tour plan id is in use."));
        return;
    }
    {
        const QSignalBlocker quiet(m_list);
        QListWidgetItem *item = NewItem(QString::fromUtf8(plan->GetName()), plan->GetId());
        m_list->addItem(item);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // The new item is unchecked, so the check-all box is recomputed: for example, 2 of 2 checked
    // becomes 2 of 3, which is shown as partially checked.
    slot_onListItemCheckChange();
    // Making the new row current runs slot_currentRowChanged, which shows the new plan's name and
    // its empty task cards.
    m_list->setCurrentRow(m_list->count() - 1);
    slot_save();
}

void CTourTaskWidget::slot_delete()
{
    XMLMonitorScheme *scheme = Scheme();
    // When no tour runs, the fixed -1000 is compared instead of the stored plan id.
    const int running = CAppContext::GetInstance()->m_nTourRunning ? CAppContext::GetInstance()->m_nTourPlanId : -1000;
    // Rows are walked from the bottom so that takeItem does not shift rows not yet visited. With
    // rows 1 and 3 checked, row 3 goes first and row 1 keeps its index. A null scheme removes
    // nothing, but the save below still runs.
    for (int row = m_list->count() - 1; row >= 0 && scheme; --row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const int planId = item->data(Qt::UserRole).toInt();
        if (planId == running) {
            auto *hint = new CHintDialog(this);
            hint->setContent(Tr("TourTask.Executing TourPlan cannot be deleted!"), 0);
            hint->showHint();
            // The running plan stays listed and checked, and the remaining checked rows are still
            // handled.
            continue;
        }
        // The cards of a plan that goes go first.
        if (m_tasks->plan() && m_tasks->plan()->GetId() == planId)
            m_tasks->setPlan(nullptr);
        // The plan is removed from the store first; takeItem then hands the item over to this
        // code, which deletes it.
        scheme->RemovePlanById(planId);
        delete m_list->takeItem(row);
    }
    // One save follows the whole loop, however many plans were removed.
    slot_save();
}

void CTourTaskWidget::slot_Allclick()
{
    const Qt::CheckState state = m_checkAll->checkState();
    // The partial state comes only from a mix of checked items, so a click that leaves the box
    // partial changes nothing.
    if (state == Qt::PartiallyChecked)
        return;
    // One save for all of them, not one per item.
    {
        // Blocking the list keeps itemChanged, and with it closeEditor and its save, from running
        // once per item.
        const QSignalBlocker quiet(m_list);
        for (int row = 0; row < m_list->count(); ++row)
            m_list->item(row)->setCheckState(state);
    }
    m_list->viewport()->update();
}

void CTourTaskWidget::slot_onListItemCheckChange(QListWidgetItem *)
{
    // Recounts all items: 0 checked gives unchecked, 3 of 3 gives checked, and 1 of 3 gives
    // partial. On an empty list the zero test comes first, so the box shows unchecked.
    int checked = 0;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            ++checked;
    if (checked == 0)
        m_checkAll->setCheckState(Qt::Unchecked);
    else if (checked == m_list->count())
        m_checkAll->setCheckState(Qt::Checked);
    else
        m_checkAll->setCheckState(Qt::PartiallyChecked);
}

void CTourTaskWidget::slot_currentRowChanged(int row)
{
    // The row is -1 when the list has no current item; the title is then cleared and the task
    // cards get a null plan.
    QListWidgetItem *item = row >= 0 ? m_list->item(row) : nullptr;
    m_title->setText(item ? item->text() : QString());
    m_tasks->setPlan(PlanOf(item));
}

void CTourTaskWidget::closeEditor(QListWidgetItem *)
{
    // Acts on the current item, not on the one passed in, and does nothing when no row is current.
    QListWidgetItem *item = m_list->currentItem();
    if (!item || m_list->currentRow() < 0)
        return;
    if (XMLPlan *plan = PlanOf(item)) {
        // The name is written under the scheme's lock, like every other access to the scheme's
        // plans here.
        auto lock = Scheme()->Lock();
        plan->SetName(item->text().toUtf8().constData());
    }
    m_title->setText(item->text());
    slot_save();
}

void CTourTaskWidget::slot_save()
{
    // This is also reached from the task cards' sig_save. sig_updatecmb is emitted even when there
    // is no scheme to save.
    if (XMLMonitorScheme *scheme = Scheme())
        scheme->Save();
    emit sig_updatecmb();
}
