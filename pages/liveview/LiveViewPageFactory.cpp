/*
 * Builds live-view page 0 to 3 and wires its panels under it: the organisation tree, a
 * group-command handler for that tree, the view tree and the PTZ panel.
 */
#include "pages/liveview/LiveViewPageFactory.h"

#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/CDeviceTreeGroupCommands.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CPTZwnd.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "widgets/CDeviceTreeWidget.h"

QWidget *CreateLiveViewPage(int pageIndex, QWidget *parent)
{
    // Any other index builds nothing and yields null.
    if (pageIndex < 0 || pageIndex > 3)
        return nullptr;
    auto *page = new CLiveViewWidget(pageIndex, parent);
    auto *tree = new COrganizationswnd(pageIndex, page);
    page->SetOrganizationPanel(tree);
    // Parented to the tree, so the handler goes with it; it gets the tree's group commands and its
    // drops.
    auto *groups = new CDeviceTreeGroupCommands(tree->Devicetree(), tree);
    QObject::connect(tree->commands(), &CDeviceTreeCommands::sig_GroupCommand, groups,
                     &CDeviceTreeGroupCommands::slot_GroupCommand);
    QObject::connect(tree->Devicetree(), &CDeviceTreeWidget::sig_drop, groups, &CDeviceTreeGroupCommands::slot_drag);
    page->SetViewPanel(new CViewTreeWidget(pageIndex, page));
    auto *ptz = new CPTZwnd(pageIndex, page);
    page->SetPtzPanel(
        ptz, [ptz](int window) { ptz->SyncToWindow(window); }, [ptz] { ptz->ToggleMouseButton(); });
    // Direct: "open all" reads the page's window count back right after asking for more windows.
    QObject::connect(tree->commands(), &CDeviceTreeCommands::sig_ChangeWndNum, page, &CLiveViewWidget::setPageNum,
                     Qt::DirectConnection);
    return page;
}

COrganizationswnd *LiveViewPageTree(QWidget *page)
{
    // findChild searches the page's whole child tree and returns the first organisation tree it
    // meets.
    return page ? page->findChild<COrganizationswnd *>() : nullptr;
}
