#pragma once

#include "widgets/CTitleDialog.h"

class CLoginDeviceTree;
class CPortTable;
class CVideoWnd;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class XMLTask;

// The modal editor of one tour task: name, task time, window layout, and for each window the
// channels that take turns in it, dragged from the tree of logged-in devices onto the preview grid. The table
// below the grid is a working view of the active window's channels, written back when another
// window becomes active and on OK. It works on the task it is given and never saves.
class CTaskEditDialog : public CTitleDialog
{
    Q_OBJECT
public:
    // Digits of a task time and of a stay time (seconds): an int field holds them whole.
    enum { TASK_TIME_DIGITS = 6, STAY_TIME_DIGITS = 5, NAME_CHARS = 50 };

    explicit CTaskEditDialog(QWidget *parent = nullptr);
    ~CTaskEditDialog() override;

    // The task to edit (null: none); loads it into the dialog. The active window stays.
    void setTask(XMLTask *task);
    XMLTask *task() const { return m_task; }
    CVideoWnd *grid() const { return m_grid; }
    CPortTable *table() const { return m_table; }
    // The tree of logged-in devices ("TreeWnd"); it follows the main window once given it.
    CLoginDeviceTree *tree() const { return m_tree; }

public slots:
    void slot_wndNumberChanged(int count);
    void slot_updateTable();
    void slot_ChangeWnd(int from, int to);
    void slot_saveTable(int window);
    void slot_DragEvent(QTreeWidgetItem *item, int window);
    void slot_btnOkclick();
    void slot_btnCancelclick();
    void btnup_click();
    void btndown_click();
    void btnDelete_click();

private:
    void BuildForm();
    void refreshTourMarks();
    // Appends a row; false when the data center does not know the device.
    bool AppendRow(int devId, int channel, int stayTime, int streamType);
    // The row's move-up, move-down and delete buttons.
    void SetRowButtons(int row);
    int RowOfButton(QObject *button) const;
    void moveRow(int from, int to);

    CLoginDeviceTree *m_tree = nullptr;
    CVideoWnd *m_grid = nullptr;
    CPortTable *m_table = nullptr;
    QLineEdit *m_lineTaskName = nullptr;
    QLineEdit *m_lineTaskTime = nullptr;
    QLineEdit *m_stayTime = nullptr;
    QComboBox *m_stream = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
    XMLTask *m_task = nullptr;
};
