#pragma once

#include "pages/devices/CCloudAccountDialog.h"

// A new password for a VennP2P account: a code to the phone or mailbox, then the new password.
class CForget : public CCloudAccountDialog
{
    Q_OBJECT
public:
    explicit CForget(QWidget *parent = nullptr);
};
