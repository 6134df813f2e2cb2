/*
 * Makes a device list page inside `parent`; the index is not used.
 */
#include "pages/devices/DevicesPageFactory.h"

#include "pages/devices/CDevicesWidget.h"

QWidget *CreateDevicesPage(int, QWidget *parent)
{
    return new CDevicesWidget(parent);
}
