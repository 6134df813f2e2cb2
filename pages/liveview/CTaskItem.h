#pragma once

#include <QPoint>
#include <QWidget>

class CDoubleButton;
class CDoubleLabel;
class QLineEdit;
class QPushButton;
class XMLTask;

// One task card of a tour plan: the picture of the task's layout and its name, renamed in place by
// a double click on the name, opened in the editor from the picture or the edit button. Cards are
// reordered by dragging one onto another. The card shows a task of the store; it does not own it.
class CTaskItem : public QWidget
{
    Q_OBJECT
public:
    explicit CTaskItem(QWidget *parent = nullptr);
    ~CTaskItem() override;

    void setTask(XMLTask *task);
    XMLTask *task() const { return m_task; }
    void refreshView();
    // The picture of a layout of that many windows; empty for a count without one.
    static QString PicturePath(int windowCount);

    // The mark of a card drag in its mime text.
    static const char *DragMark() { return "?"; }

signals:
    void sig_btnEditclick();
    void sig_btnDeleteclick();
    void sig_save();
    void sig_swap(long long source, long long target);

public slots:
    void slot_OpenEdit();
    void slot_CloseEdit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startDrag();

    CDoubleButton *m_picture = nullptr;
    CDoubleLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_btnEdit = nullptr;
    QPushButton *m_btnDelete = nullptr;
    XMLTask *m_task = nullptr;
    QPoint m_pressPos;
};
