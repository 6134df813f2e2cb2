#pragma once

#include <QList>

// One organisation group. Leaves the data center only as a copy.
struct GroupOrgRecord
{
    enum { NAME_LEN = 64 };

    int nParentId = 0;
    int nId = 0;
    void *treeItem = nullptr;
    char szName[NAME_LEN] = {};
    QList<int> childIds;
    int nType = 0;
};
