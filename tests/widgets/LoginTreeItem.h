#pragma once
// The item of a tree of logged-in devices by its kind, device and number (channel or input;
// 0 for a device item); null when the tree shows none.
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CLoginDeviceTree.h"

#include <QTreeWidgetItemIterator>

inline QTreeWidgetItem *LoginTreeItem(CLoginDeviceTree *tree, int kind, int deviceId, int number)
{
    for (QTreeWidgetItemIterator it(tree->Tree()); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        if (item->data(0, CLoginDeviceTree::ROLE_KIND).toInt() != kind)
            continue;
        const bool device = kind == CLoginDeviceTree::KIND_DEVICE;
        const int owner = item->data(0, device ? CLoginDeviceTree::ROLE_ID : CLoginDeviceTree::ROLE_DEVICE).toInt();
        const int id = device ? 0 : item->data(0, CLoginDeviceTree::ROLE_ID).toInt();
        if (owner == deviceId && id == number)
            return *it;
    }
    return nullptr;
}
