#pragma once

#include <QList>
#include <QWidget>
#include <mutex>

class CTaskEditDialog;
class CTaskItem;
class FlowLayout;
class XMLPlan;
class XMLTask;

// The task cards of one tour plan, behind an add-task button, in the plan's task order. Adds and
// edits go through the task editor, on a fresh task or a scratch copy, so a cancelled run changes
// nothing; deletes remove the card's own task. Every change but a change of order is announced
// with sig_save. Changes of the plan are made under the scheme's lock, as a tour may be running it.
class CTasksWidget : public QWidget
{
    Q_OBJECT
public:
    enum { CARD_WIDTH = 190, CARD_HEIGHT = 122 };

    explicit CTasksWidget(QWidget *parent = nullptr);
    ~CTasksWidget() override;

    // The cards of the plan; none (not even the add-task button) without a plan.
    void setPlan(XMLPlan *plan);
    XMLPlan *plan() const { return m_plan; }
    // The add-task button, then the cards in task order.
    const QList<QWidget *> &items() const { return m_items; }
    CTaskEditDialog *editor() const { return m_editor; }

    // The lock of the data center's tour plans, which the tour runner reads from its thread.
    static std::unique_lock<std::recursive_mutex> LockScheme();

signals:
    void sig_save();

public slots:
    void slot_AddTask();
    void slot_btnEditclick();
    void slot_btnDeleteclick();
    void slot_swap(long long source, long long target);

private:
    CTaskItem *AddCard(XMLTask *task);

    FlowLayout *m_layout;
    QList<QWidget *> m_items;
    CTaskEditDialog *m_editor;
    XMLPlan *m_plan = nullptr;
};
