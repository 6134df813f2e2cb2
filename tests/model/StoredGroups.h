#pragma once

#include "model/CDataCenter.h"

#include <QByteArray>

// How many groups of the data center bear that name.
inline int GroupsNamed(const QByteArray &name)
{
    CDataCenter *dc = CDataCenter::GetInstance();
    int count = 0;
    GroupOrgRecord g;
    for (int r = dc->GetFirstGroupOrg(&g); r == 0; r = dc->GetNextGroupOrg(&g))
        count += QByteArray(g.szName) == name ? 1 : 0;
    return count;
}
