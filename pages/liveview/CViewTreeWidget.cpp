/*
 * Shows the saved views as a two-level tree of view groups and their views, read from the view
 * store. Each item holds its id under IdRole and its kind under KindRole. The right-click menus
 * create, rename and delete groups and views, through CVideoGroupAddDialog or XMLViewInfo. After
 * each change the page host reloads the views, or the tree reloads itself when there is no host.
 * Double-clicking a view closes the page's windows, sets its screen count and reopens its windows
 * on this page.
 */
#include "pages/liveview/CViewTreeWidget.h"

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "model/XMLViewInfo.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewRules.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CLiveWindowRestore.h"
#include "pages/liveview/CVideoGroupAddDialog.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/InformationBox.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>

namespace {
QIcon Icon(const char *file)
{
    return QIcon(CAppContext::GetInstance()->m_strResourceDir + QLatin1String(file));
}
} // namespace

// Page numbers outside 0 to 3 fall back to 0.
CViewTreeWidget::CViewTreeWidget(int page, QWidget *parent) : QWidget(parent), m_page(page >= 0 && page < 4 ? page : 0)
{
    setObjectName(QStringLiteral("CViewTreeWidget"));
    setWindowTitle(QStringLiteral("CViewTreeWidget"));
    resize(225, 345);
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(11, 11, 11, 11);
    m_tree = new CDeviceTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setColumnCount(1);
    m_tree->headerItem()->setText(0, QStringLiteral("1"));
    horizontalLayout->addWidget(m_tree);
    // Nothing from the device tree is taken here: drops carry another tag.
    m_tree->setDragEnabled(false);
    m_tree->setAcceptDrops(false);
    m_tree->header()->hide();
    m_tree->dragTag = QStringLiteral("1");

    // The tree is filled before the signals are connected.
    slot_updatetree();
    connect(m_tree, &CDeviceTreeWidget::sig_RclickAddGroup, this, &CViewTreeWidget::slot_RClickAddGroup);
    connect(m_tree, &CDeviceTreeWidget::rightClicked, this, &CViewTreeWidget::slot_rightClicked);
    connect(m_tree, &QTreeWidget::doubleClicked, this, &CViewTreeWidget::OnNMDblclkTree);
    CLivePageHost *host = CLiveViewWidget::PageHost();
    // The broadcast connection exists only when a main window with broadcasts is found; otherwise
    // the tree refreshes only through its own actions.
    if (const CBroadcasts *b = CBroadcasts::Of(host ? host->MainWindow() : nullptr))
        connect(b, &CBroadcasts::sig_updateView, this, &CViewTreeWidget::slot_updatetree);
}

CViewTreeWidget::~CViewTreeWidget() = default;

void CViewTreeWidget::slot_updatetree()
{
    // The tree is always cleared and rebuilt in full. QMap orders ids as strings, so group "10" is
    // listed before group "9".
    m_tree->clear();
    QMap<QString, QString> groups;
    QMap<QString, QMap<QString, QString>> viewsOf;
    XMLViewInfo::GetTree(groups, viewsOf);
    // One icon of each kind for the whole tree: made for every item, each read its picture again.
    const QIcon groupIcon = Icon("/TreeIcon/Group.png"), viewIcon = Icon("/Common/view.png");
    for (auto g = groups.constBegin(); g != groups.constEnd(); ++g) {
        auto *groupItem = new QTreeWidgetItem(m_tree, QStringList(g.value()));
        groupItem->setIcon(0, groupIcon);
        groupItem->setData(0, IdRole, g.key());
        groupItem->setData(0, KindRole, int(KindGroup));
        // A group with no entry in viewsOf gets an empty map and so no children.
        const QMap<QString, QString> views = viewsOf.value(g.key());
        for (auto v = views.constBegin(); v != views.constEnd(); ++v) {
            auto *viewItem = new QTreeWidgetItem(groupItem, QStringList(v.value()));
            viewItem->setIcon(0, viewIcon);
            viewItem->setData(0, IdRole, v.key());
            viewItem->setData(0, KindRole, int(KindView));
        }
    }
    m_tree->expandAll();
    // A damaged store was kept aside and the views start empty, or its ids were renumbered after
    // it was kept aside: the operator hears of it once.
    const QString kept = XMLViewInfo::TakeKeptAside();
    if (!kept.isEmpty())
        InformationBox::Show(Tr("LiveView.View file damaged, kept as:") + QLatin1Char(' ') + kept);
}

QMenu *CViewTreeWidget::BuildMenu(const QModelIndex &index)
{
    // The menu has no parent; RunMenu deletes it once exec returns.
    auto *menu = new QMenu;
    auto add = [menu](const char *key, int code) { menu->addAction(Tr(key))->setData(code); };
    // An invalid index means a click on empty space, which offers only New Group. If there is no
    // current item, the kind is 0 and the menu stays empty.
    if (!index.isValid()) {
        add("LiveView.New Group", NewGroup);
    } else {
        const int kind = m_tree->currentItem() ? m_tree->currentItem()->data(0, KindRole).toInt() : 0;
        if (kind == KindGroup) {
            add("LiveView.Delete Group", DeleteGroup);
            add("LiveView.Edit Group", EditGroup);
        } else if (kind == KindView) {
            add("LiveView.Delete View", DeleteView);
            add("LiveView.Edit View", EditView);
        }
    }
    connect(menu, &QMenu::triggered, this, &CViewTreeWidget::Onmenutriggered);
    return menu;
}

void CViewTreeWidget::RunMenu(QMenu *menu)
{
    // exec blocks until an action is chosen or the menu is dismissed. triggered fires inside exec,
    // so the chosen action runs before the menu is deleted.
    menu->exec(QCursor::pos());
    delete menu;
}

void CViewTreeWidget::slot_RClickAddGroup()
{
    RunMenu(BuildMenu(QModelIndex()));
}

void CViewTreeWidget::slot_rightClicked(const QModelIndex &index)
{
    RunMenu(BuildMenu(index));
}

void CViewTreeWidget::Onmenutriggered(QAction *action)
{
    // A null action is treated as code 0 and matches no case.
    switch (action ? action->data().toInt() : 0) {
    case DeleteGroup: slot_DelGroup_click(); break;
    case NewGroup: slot_NewGroup_click(); break;
    case EditGroup: slot_EditGroup_click(); break;
    case DeleteView: slot_DelView_click(); break;
    case EditView: slot_EditView_click(); break;
    default: break;
    }
}

QString CViewTreeWidget::CurrentId() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // The id goes through toLongLong, so a stored "007" comes back as "7" and text that is not a
    // number comes back as "0".
    return item ? QString::number(item->data(0, IdRole).toLongLong()) : QString();
}

void CViewTreeWidget::RunNameDialog(int kind, bool rename)
{
    // The dialog lives on the stack, so the connection below ends when the dialog does.
    CVideoGroupAddDialog dialog;
    dialog.SetKind(kind);
    if (rename) {
        // A rename needs a selected item; a new group does not.
        if (!m_tree->currentItem())
            return;
        dialog.SetRenameMode();
        dialog.m_nId = CurrentId().toInt();
    }
    CLivePageHost *host = CLiveViewWidget::PageHost();
    connect(&dialog, &CVideoGroupAddDialog::sig_updateView, this, [host, this] {
        if (host)
            host->updateView();
        else
            slot_updatetree();
    });
    dialog.resize(320, 120);
    dialog.exec();
}

void CViewTreeWidget::slot_NewGroup_click()
{
    // The check is made before the dialog opens, so no name is asked for when no id is left.
    if (XMLViewInfo::IdsExhausted()) {
        InformationBox::Show(Tr("LiveView.Every view id has been given out."));
        return;
    }
    RunNameDialog(CVideoGroupAddDialog::ViewGroup, false);
}

void CViewTreeWidget::slot_EditGroup_click()
{
    RunNameDialog(CVideoGroupAddDialog::ViewGroup, true);
}

void CViewTreeWidget::slot_EditView_click()
{
    RunNameDialog(CVideoGroupAddDialog::View, true);
}

void CViewTreeWidget::DeleteCurrent(const char *question, void (*remove)(const QString &))
{
    // The question is asked first; nothing is removed unless Ask returns 1 and an item is still
    // current.
    if (InformationBox::Ask(Tr(question)) != 1 || !m_tree->currentItem())
        return;
    remove(CurrentId());
    if (CLivePageHost *host = CLiveViewWidget::PageHost())
        host->updateView();
    else
        slot_updatetree();
}

void CViewTreeWidget::slot_DelGroup_click()
{
    DeleteCurrent("LiveView.Are you sure to delete the groud?", &XMLViewInfo::DeleteGroup);
}

void CViewTreeWidget::slot_DelView_click()
{
    DeleteCurrent("LiveView.Are you sure to delete the view?", &XMLViewInfo::DeleteView);
}

void CViewTreeWidget::OnNMDblclkTree(const QModelIndex &)
{
    // The windows are closed even when the double-clicked item is a group.
    emit sig_closeAllWnd();
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->data(0, KindRole).toInt() != KindView)
        return;
    ViewRecord view;
    XMLViewInfo::GetView(view, CurrentId());
    const int screens = view.ScreenNumber.toInt();
    // A screen count of zero or less, or one that is not a number, leaves the page layout as it
    // is.
    if (screens > 0)
        emit sig_setPageNum(screens);

    CLivePageHost *host = CLiveViewWidget::PageHost();
    const bool opened = CLiveWindowRestore::Restore(m_page, view.wnds, -1, Tr("LiveView.Connecting device now"));
    // The reconnect timer starts only if Restore opened something and a page host exists.
    if (opened && host)
        host->startReconnectTimer();
}
