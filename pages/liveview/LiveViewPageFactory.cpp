#include "pages/liveview/LiveViewPageFactory.h"

#include "pages/liveview/CLiveViewWidget.h"

QWidget *CreateLiveViewPage(int pageIndex, QWidget *parent)
{
    if (pageIndex < 0 || pageIndex > 3)
        return nullptr;
    return new CLiveViewWidget(pageIndex, parent);
}
