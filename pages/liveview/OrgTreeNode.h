#pragma once

// The record behind every item of a live page's device tree, kept in the item's role
// Qt::UserRole + 1 as a 64-bit address. The kind comes first: the tree widget reads it there.
struct OrgTreeNode
{
    enum Kind { Group = 0, Device = 1, Channel = 2, AlarmOutput = 3, TypedGroup = 4 };

    int nodeType = Group;
    int id = 0;       // group id for groups, device id for every other item
    int channel = 0;  // video channel or alarm output number
    int outputOn = 0; // alarm outputs: 1 while switched on
};
