/*
 * Builds a live page's organisations panel: a fixed-width frame with a search line above a
 * one-column device tree. The builder fills and maintains the tree. The commands object carries
 * out double-clicks, drops and menu choices. A right click asks MenuEntries for action ids, worked
 * out from the item's node record, the device's login state and the rights and talk device held in
 * CAppContext. Each menu action carries its id as data, and Onmenutriggered applies that id to the
 * tree's current item.
 */
#include "pages/liveview/COrganizationswnd.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "pages/liveview/CDeviceFacts.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CSearchEdit.h"

COrganizationswnd::COrganizationswnd(int page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("COrganizationswnd"));
    setWindowTitle(QStringLiteral("COrganizationswnd"));
    resize(210, 473);
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frameTree"));
    m_frame->setMinimumWidth(210);
    m_frame->setMaximumWidth(210);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    horizontalLayout->addWidget(m_frame);
    auto *verticalLayout = new QVBoxLayout(m_frame);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    m_search = new CSearchEdit(m_frame);
    m_search->setObjectName(QStringLiteral("lineSearch"));
    m_search->setMinimumHeight(23);
    verticalLayout->addWidget(m_search);
    m_tree = new CDeviceTreeWidget(m_frame);
    m_tree->setObjectName(QStringLiteral("Devicetree"));
    m_tree->setColumnCount(1);
    m_tree->headerItem()->setText(0, QStringLiteral("1"));
    verticalLayout->addWidget(m_tree);
    CAppContext::GetInstance()->BuildDeviceRights();

    // The header text set above is never shown, because the header is hidden here.
    m_tree->header()->hide();
    m_tree->setMouseTracking(true);
    // A drop inside the tree moves a device or group: taken only from a user who may.
    m_tree->setDropRule(&COrganizationswnd::MayChangeDevices);
    // The search line is bound to this tree and searches over its items.
    m_search->setTreeWidget(m_tree);

    m_builder = new CDeviceTreeBuilder(m_tree, page, this);
    // Both helpers have the panel as parent. The destructor still deletes the builder before the
    // widgets go.
    m_commands = new CDeviceTreeCommands(page, nullptr, this);
    // The tree is built lazily first, and the online devices' channels are added after that.
    m_builder->BuildTree(CDeviceTreeBuilder::LazyTreeFrom);
    m_builder->BuildOnlineDeviceChannels();
    // Before each search the builder adds the groups it still holds back, so the search runs over
    // the tree after they are built.
    m_search->setBeforeSearch([this] { m_builder->BuildWaitingGroups(); });

    connect(m_tree, &QTreeWidget::doubleClicked, this, &COrganizationswnd::OnNMDblclkTree1);
    connect(m_tree, &CDeviceTreeWidget::sig_RclickAddGroup, this, &COrganizationswnd::slot_RClickAddGroup);
    connect(m_tree, &CDeviceTreeWidget::rightClicked, this, &COrganizationswnd::slot_rightclick);
}

// Deleting a child QObject removes it from its parent's children, so QWidget's destructor does not
// delete the builder again. Nulling the pointer means later reads see null, not a freed builder.
COrganizationswnd::~COrganizationswnd()
{
    // The builder clears page 0's records while the items still exist.
    delete m_builder;
    m_builder = nullptr;
}

void COrganizationswnd::SetOps(CDeviceTreeOps *ops)
{
    m_commands->SetOps(ops);
}

// The lookups and the ancestor test pass straight through to the builder.
QTreeWidgetItem *COrganizationswnd::FindGroupItem(QTreeWidgetItem *from, int groupId) const
{
    return m_builder->FindGroupItem(from, groupId);
}

QTreeWidgetItem *COrganizationswnd::FindDeviceItem(int devId, int groupId) const
{
    return m_builder->FindDeviceItem(devId, groupId);
}

bool COrganizationswnd::IsAncestorItem(QTreeWidgetItem *a, QTreeWidgetItem *b)
{
    return CDeviceTreeBuilder::IsAncestorItem(a, b);
}

// Acts only when the double-clicked index is the tree's current one. A page outside 0..3 falls
// back to page 0's active window; for example, page 6 reads m_nActiveWnd[0].
void COrganizationswnd::OnNMDblclkTree1(const QModelIndex &index)
{
    if (!m_tree->currentIndex().isValid() || m_tree->currentIndex() != index)
        return;
    const int page = m_page >= 0 && m_page < 4 ? m_page : 0;
    m_commands->ItemCommand(m_tree->currentItem(), CAppContext::GetInstance()->m_nActiveWnd[page]);
}

// A dropped item goes through the same ItemCommand as a double-click, with window n as its target
// and the extra flag set.
void COrganizationswnd::slot_DragEvent(QTreeWidgetItem *item, int n)
{
    m_commands->ItemCommand(item, n, true);
}

// Returns no entries for an item without a node record. Only a plain Group node is treated as a
// group. Every other node type, TypedGroup included, is looked up as a device by its id.
QList<int> COrganizationswnd::MenuEntries(QTreeWidgetItem *item) const
{
    const OrgTreeNode *node = COrgTreeItem::NodeOf(item);
    if (!node)
        return {};
    CDeviceTreeMenu::Input input;
    input.nodeType = node->nodeType;
    if (node->nodeType == OrgTreeNode::Group) {
        input.groupId = node->id;
        input.cloudGroup = CDeviceTreeMenu::IsCloudGroup(node->id);
    } else {
        // deviceKnown records whether the device could be read. The menu input gets it even when
        // the read fails.
        input.deviceKnown = input.device.Read(node->id);
        input.loginState = CDataCenter::GetInstance()->GetDeviceLoginState(node->id);
    }
    const CAppContext *context = CAppContext::GetInstance();
    input.menuRights = context->m_nMenuRights;
    input.mayChangeDevices = MayChangeDevices();
    input.talkingDevice = context->m_nTalkDevice;
    return CDeviceTreeMenu::Entries(input);
}

// Gives false when no live page host exists.
bool COrganizationswnd::MayChangeDevices()
{
    CLivePageHost *host = CLiveViewWidget::PageHost();
    return host && host->MayChangeDevices();
}

// A null item gives the empty-space menu. An empty entry list gives a null menu, which runMenu
// ignores. The talking flag can only be set for an item whose record id matches the talk device,
// and it changes the text of the entries.
QMenu *COrganizationswnd::BuildMenu(QTreeWidgetItem *item)
{
    const QList<int> entries = item ? MenuEntries(item) : CDeviceTreeMenu::EmptySpaceEntries(MayChangeDevices());
    if (entries.isEmpty())
        return nullptr;
    const OrgTreeNode *node = COrgTreeItem::NodeOf(item);
    const bool talking = node && node->id == CAppContext::GetInstance()->m_nTalkDevice;
    // The menu has no parent, so the caller owns it; runMenu deletes it.
    auto *menu = new QMenu;
    for (int action : entries)
        menu->addAction(CDeviceTreeMenu::Text(action, talking))->setData(action);
    connect(menu, &QMenu::triggered, this, &COrganizationswnd::Onmenutriggered);
    return menu;
}

// exec blocks until the menu closes. The triggered slot therefore runs before the delete.
void COrganizationswnd::runMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    delete menu;
}

void COrganizationswnd::slot_rightclick(const QModelIndex &index)
{
    // The tree has made the clicked item current.
    if (index.isValid() && m_tree->currentIndex() == index)
        runMenu(BuildMenu(m_tree->currentItem()));
}

// Shows the empty-space menu, whose entries depend only on whether the user may change devices.
void COrganizationswnd::slot_RClickAddGroup()
{
    runMenu(BuildMenu(nullptr));
}

// The action applies to the tree's current item; the menu does not remember the item it was built
// for.
void COrganizationswnd::Onmenutriggered(QAction *action)
{
    if (action)
        m_commands->MenuAction(action->data().toInt(), m_tree->currentItem());
}
