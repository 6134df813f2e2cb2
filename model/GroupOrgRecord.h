#pragma once

#include <vector>

// One organisation group. Leaves the data center only as a copy.
struct GroupOrgRecord
{
    enum { NAME_LEN = 64 };

    int nParentId = 0;
    int nId = 0;
    void *treeItem = nullptr;
    char szName[NAME_LEN] = {};
    std::vector<int> childIds; // deep copies: records are copied across threads
    int nType = 0;
};
