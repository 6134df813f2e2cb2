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
    // The code a call returns when the service cannot be reached ("Connection time-out").
    enum { RESULT_UNREACHABLE = 8009 };

    // out: 0 signed in, else the service's code.
    bool LoginUser(const char *user, const char *password, int *out);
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

    // One request; the service's result code, or RESULT_UNREACHABLE.
    static int Call(const char *op, devsim::DevsimFields fields, devsim::DevsimFields *reply = nullptr);
    // The account's list (of a zq folder); the result code.
    int List(const char *service, const Account &account, const std::string &folder, std::vector<Listed> *out);
    int SignIn(const char *service, Account *account, const char *user, const char *password);
    // An op on the signed-in Venn account's devices.
    int VennDeviceCall(const char *op, devsim::DevsimFields fields);

    std::mutex m_mutex; // guards the accounts and the kept lists
    Account m_venn, m_olvar, m_zq;
    std::vector<Listed> m_vennList; // fetched by the login, paged by GetDeviceList
};
