/*
 * Gives CCloudAccountDialog the texts, the code and sign-up message ids, and the size used for
 * account registration.
 */
#include "pages/devices/CRegistered.h"

#include "msg/LogicMsgIds.h"

CRegistered::CRegistered(QWidget *parent)
    : CCloudAccountDialog(parent,
                          Texts{"CRegistered", "Device.User Registered", "Device.password:", "Device.Regisered",
                                MSG_CLOUD_REGISTER_CODE, MSG_CLOUD_REGISTER, QSize(293, 126)})
{
}
