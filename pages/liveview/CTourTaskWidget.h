#pragma once

#include <QWidget>

class CTasksWidget;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class XMLPlan;

// The Tour & Task page: the tour plans with check boxes, added, renamed in place and deleted
// (never the one a tour runs), and the task cards of the current plan. Every change is saved to
// "MonitorScheme.xml" at once and announced with sig_updatecmb, upon which the live pages reload
// their plan lists. Items carry their plan's id; the plans stay in the store.
class CTourTaskWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTourTaskWidget(QWidget *parent = nullptr);
    ~CTourTaskWidget() override;

    void loadTourPlans();
    QListWidget *planList() const { return m_list; }
    CTasksWidget *tasks() const { return m_tasks; }
    // The plan of a list item; null when the store no longer has it.
    static XMLPlan *PlanOf(const QListWidgetItem *item);

signals:
    void sig_updatecmb();

public slots:
    void slot_addItem();
    void slot_delete();
    void slot_Allclick();
    void slot_onListItemCheckChange(QListWidgetItem *item = nullptr);
    void slot_currentRowChanged(int row);
    void closeEditor(QListWidgetItem *item);
    void slot_save();

private:
    void BuildForm();
    QListWidgetItem *NewItem(const QString &text, int planId);

    QListWidget *m_list = nullptr;
    QCheckBox *m_checkAll = nullptr;
    QLabel *m_title = nullptr;
    CTasksWidget *m_tasks = nullptr;
};
