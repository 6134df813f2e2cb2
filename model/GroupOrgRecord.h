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
    // The cloud account whose devices the group holds, by their connect type; 0 for none. Kept in
    // "data.xml" as "Cloud", so that the group is found again whatever its name.
    int nCloud = 0;
};
