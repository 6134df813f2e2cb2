/*
 * Gives CCloudAccountDialog the texts, the code and reset message ids, and the size used for
 * password retrieval.
 */
#include "pages/devices/CForget.h"

#include "msg/LogicMsgIds.h"

CForget::CForget(QWidget *parent)
    : CCloudAccountDialog(parent,
                          Texts{"CForget", "Device.Forget Password", "Device.new password:", "Device.OK",
                                MSG_CLOUD_FORGET_CODE, MSG_CLOUD_FORGET, QSize(304, 128)})
{
}
