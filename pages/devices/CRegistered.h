#pragma once

#include "pages/devices/CCloudAccountDialog.h"

// Sign-up for a VennP2P account: a code to the phone or mailbox, then account, password and code.
class CRegistered : public CCloudAccountDialog
{
    Q_OBJECT
public:
    explicit CRegistered(QWidget *parent = nullptr);
};
