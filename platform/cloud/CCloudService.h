#pragma once
// The cloud-account side of the plug-in: the signed-in account of each service and the calls that
// go to the cloud services (the simulator's service port). Thread-safe: the program calls from its
// login module's thread and from its state thread.
#include "SDK/common/CloudLists.h"
#include "platform/devsim/client/DevsimFields.h"

#include <mutex>
#include <string>
#include <vector>

class CCloudService
{
public:
    // The code a call returns when the service cannot be reached ("Connection time-out"), and
    // the one of a call that needs an account signed in ("Authentication error").
    enum { RESULT_UNREACHABLE = 8009, RESULT_NOT_SIGNED_IN = 1001 };

    // out: 0 signed in, else the service's code.
    bool LoginUser(const char *user, const char *password, int *out);
    // The entries of one page from `startIndex`, asked of the service now; a negative count is
    // the code of the failure (not signed in, unreachable, the service's refusal).
    int GetDeviceList(VennDeviceEntry *entries, int startIndex, int max);
    int Registered(const char *account);
    int UserRegCheck(const char *account, const char *password, const char *code);
    int ForgetPwd(const char *account);
    int ForgetPwdCheck(const char *account, const char *password, const char *code);
    int AddDevice(const char *cloudId, const char *name);
    int DecDevice(const char *cloudId);
    int DeviceEdit(const char *cloudId, const char *name);
    int DeviceShare(const char *cloudId, const char *target, const char *remark, int mode);
    int GetDevState(CloudStateEntry *entries, int count);
    bool LoginZQUser(const char *user, const char *password);
    bool GetZQDevList(const char *folder, int page, int pageSize, ZQListEntry *entries, int *count);
    bool Importend();
    bool LoginOlvarUser(const char *user, const char *password, int *out);
    // The number of devices the account holds, of which the first OLVAR_LIST_SIZE received are
    // written; a negative count is the code of the failure, as for GetDeviceList.
    int GetOlvarDeviceList(OlvarDeviceEntry *entries);

    // Where the device with that cloud id listens now; false when the service does not know it.
    static bool Resolve(const std::string &id, std::string *address, int *port);

private:
    struct Account
    {
        std::string user, password;
        bool signedIn = false;
    };
    struct Listed
    {
        int kind = 1;
        std::string id, name, user, password;
        int type = 0;
    };
    // A page of a list; max 0 asks for the whole list.
    struct Page
    {
        int start = 0;
        int max = 0;
    };

    // One request; the service's result code, or RESULT_UNREACHABLE.
    static int Call(const char *op, devsim::DevsimFields fields, devsim::DevsimFields *reply = nullptr);
    // The account's list (of a zq folder), or a page of it; the result code. `total`, when
    // given, receives the length of the whole list as the service tells it.
    int List(const char *service, const Account &account, const std::string &folder, Page page,
             std::vector<Listed> *out, int *total);
    int SignIn(const char *service, Account *account, const char *user, const char *password);
    // An op on the signed-in Venn account's devices.
    int VennDeviceCall(const char *op, devsim::DevsimFields fields);

    std::mutex m_mutex; // guards the accounts and the kept lists
    Account m_venn, m_olvar, m_zq;
};
