/*
 * Registers each record that travels through queued signals under its plain name and under its
 * reference spelling, so a signal declared with either form can be queued; it should run before
 * the first such signal is emitted.
 */
#include "app/AppMetaTypes.h"

namespace {
template <typename T>
void registerTwice(const char *name, const char *reference)
{
    qRegisterMetaType<T>(name);
    qRegisterMetaType<T>(reference);
}
} // namespace

void RegisterAppMetaTypes()
{
    registerTwice<Inner_Msg_t>("Inner_Msg_t", "Inner_Msg_t&");
    registerTwice<VG_Record_Result_Info>("VG_Record_Result_Info", "VG_Record_Result_Info&");
    registerTwice<Series_Play_Info_t>("Series_Play_Info_t", "Series_Play_Info_t&");
    registerTwice<LOGININFO>("LOGININFO", "LOGININFO&");
    registerTwice<VG_NET_CONFIGURE>("VG_NET_CONFIGURE", "VG_NET_CONFIGURE&");
    registerTwice<VG_CONFIG_NET_COMMON>("VG_CONFIG_NET_COMMON", "VG_CONFIG_NET_COMMON&");
}
