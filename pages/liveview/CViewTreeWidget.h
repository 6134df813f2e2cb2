#pragma once

#include <QModelIndex>
#include <QWidget>

class CDeviceTreeWidget;
class QAction;
class QMenu;

// The View tab of live page `page` (0 to 3): view groups with their saved views from "viewinfo.xml".
// Its menus add, rename and delete groups and rename and delete views; a double-click closes the
// page's windows and prepares the view's windows for the page's reconnect timer, which opens them
// once their devices are logged in. Every tree reloads on the main window's sig_updateView.
// GUI thread only.
class CViewTreeWidget : public QWidget
{
    Q_OBJECT
public:
    enum { IdRole = Qt::UserRole + 1, KindRole = Qt::UserRole + 2 };
    enum { KindGroup = 1, KindView = 2 };
    enum Action { DeleteGroup = 322, NewGroup = 323, EditGroup = 324, DeleteView = 325, EditView = 326 };

    explicit CViewTreeWidget(int page, QWidget *parent = nullptr);
    ~CViewTreeWidget() override;

    CDeviceTreeWidget *treeWidget() const { return m_tree; }
    // The menu of an item (none: the empty area); the caller owns it.
    QMenu *BuildMenu(const QModelIndex &index);

signals:
    void sig_closeAllWnd();
    void sig_setPageNum(int num);

public slots:
    void slot_updatetree();
    void slot_RClickAddGroup();
    void slot_rightClicked(const QModelIndex &index);
    void Onmenutriggered(QAction *action);
    void slot_NewGroup_click();
    void slot_DelGroup_click();
    void slot_EditGroup_click();
    void slot_DelView_click();
    void slot_EditView_click();
    void OnNMDblclkTree(const QModelIndex &index);

private:
    void RunMenu(QMenu *menu);
    void RunNameDialog(int kind, bool rename);
    void DeleteCurrent(const char *question, void (*remove)(const QString &));
    QString CurrentId() const;

    const int m_page;
    CDeviceTreeWidget *m_tree = nullptr;
};
