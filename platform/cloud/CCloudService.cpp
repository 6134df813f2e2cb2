/*
 * Forwards the account operations of three cloud services to a local service, one fresh connection
 * per request, and keeps each service's signed-in account. Each request is a set of named fields
 * with an "op" naming the operation and a "service" naming venn, olvar or zq. The reply's "result"
 * is 0 on success and otherwise a code passed back to the caller, sometimes negated. Sign-in
 * stores the credentials under the mutex, and later list and device calls copy the account under
 * it and send those credentials with every request. Lists arrive as bar-separated entries and are
 * copied into fixed caller buffers, cut to fit.
 */
#include "platform/cloud/CCloudService.h"

#include "platform/devsim/client/DevsimClient.h"
#include "platform/os/OsText.h"

#include <algorithm>
#include <cstring>

using devsim::DevsimClient;
using devsim::DevsimFields;

namespace {

const char *kVenn = "venn";
const char *kOlvar = "olvar";
const char *kZq = "zq";

// A null C string becomes empty text, so every field can be added without a check.
std::string Text(const char *text)
{
    return text ? std::string(text) : std::string();
}

// Copies a text into a fixed area, cut so that it always ends with a NUL.
template <size_t N>
void Put(char (&area)[N], const std::string &text)
{
    CopyBounded(area, N, text.c_str(), text.size());
}

int Number(const std::string &text)
{
    try {
        // stoi reads a leading number and ignores the rest, so "12a" gives 12; text without a
        // number, or out of int range, gives 0.
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

} // namespace

// fields is taken by value, so adding "op" leaves the caller's set unchanged.
int CCloudService::Call(const char *op, DevsimFields fields, DevsimFields *reply)
{
    DevsimClient client;
    if (client.connect("127.0.0.1", DevsimClient::servicePort()) != devsim::StOk)
        return RESULT_UNREACHABLE;
    DevsimFields answer;
    fields.add("op", op);
    if (client.request(devsim::MsgCloud, fields, &answer) != devsim::StOk)
        return RESULT_UNREACHABLE;
    if (reply)
        *reply = answer;
    // A reply without a "result" field counts as unreachable.
    return int(answer.number("result", RESULT_UNREACHABLE));
}

bool CCloudService::Resolve(const std::string &id, std::string *address, int *port)
{
    DevsimClient client;
    if (client.connect("127.0.0.1", DevsimClient::servicePort()) != devsim::StOk)
        return false;
    DevsimFields reply;
    if (client.request(devsim::MsgCloud, DevsimFields().add("op", "resolve").add("id", id), &reply) != devsim::StOk)
        return false;
    *address = reply.value("address");
    *port = int(reply.number("port"));
    // Succeeds only with a non-empty address and a positive port; the outputs may still have been
    // written on failure.
    return !address->empty() && *port > 0;
}

int CCloudService::SignIn(const char *service, Account *account, const char *user, const char *password)
{
    const int result =
        Call("login", DevsimFields().add("service", service).add("user", Text(user)).add("password", Text(password)));
    // The credentials are stored even when refused, and signedIn follows only this result, so a
    // failed sign-in ends an earlier signed-in state.
    account->user = Text(user);
    account->password = Text(password);
    account->signedIn = result == 0;
    return result;
}

int CCloudService::List(const char *service, const Account &account, const std::string &folder, Page page,
                        std::vector<Listed> *out, int *total)
{
    DevsimFields request;
    request.add("service", service).add("user", account.user).add("password", account.password).add("folder", folder);
    // Paging fields are sent only for a positive max, so a default Page asks for the whole list.
    if (page.max > 0)
        request.add("start", page.start).add("max", page.max);
    DevsimFields reply;
    const int result = Call("list", request, &reply);
    // out is emptied even on failure, so a caller never sees an earlier list.
    out->clear();
    if (result != 0)
        return result;
    for (const std::string &line : reply.values("entry")) {
        const std::vector<std::string> f = devsim::splitBar(line);
        // An entry needs at least six fields in the order kind, id, name, type, user, password;
        // shorter entries are skipped and extra fields are ignored.
        if (f.size() < 6)
            continue;
        Listed item;
        item.kind = Number(f[0]);
        item.id = f[1];
        item.name = f[2];
        item.type = Number(f[3]);
        item.user = f[4];
        item.password = f[5];
        out->push_back(item);
    }
    if (total)
        *total = int(reply.number("total", int64_t(out->size())));
    return 0;
}

bool CCloudService::LoginUser(const char *user, const char *password, int *out)
{
    // The lock is held across the request, so readers of m_venn wait until this sign-in has
    // finished.
    std::lock_guard<std::mutex> lock(m_mutex);
    const int result = SignIn(kVenn, &m_venn, user, password);
    if (out)
        *out = result;
    return result == 0;
}

int CCloudService::GetDeviceList(VennDeviceEntry *entries, int startIndex, int max)
{
    Account venn;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        venn = m_venn;
    }
    // Errors are negated so they cannot be mistaken for a count.
    if (!venn.signedIn)
        return -RESULT_NOT_SIGNED_IN;
    // No buffer, a negative start or a non-positive max yields 0 entries.
    if (!entries || startIndex < 0 || max <= 0)
        return 0;
    // Each page is asked of the service when it is wanted, as it stands then.
    std::vector<Listed> page;
    const int result = List(kVenn, venn, std::string(), Page{startIndex, max}, &page, nullptr);
    if (result != 0)
        return -result;
    int count = 0;
    // At most max entries are written, even if the service returns more.
    for (size_t i = 0; i < page.size() && count < max; ++i, ++count) {
        Put(entries[count].cloudId, page[i].id);
        Put(entries[count].name, page[i].name);
        entries[count].devType = page[i].type;
    }
    return count;
}

// Asks for a registration code for the account; no sign-in is needed.
int CCloudService::Registered(const char *account)
{
    return Call("regcode", DevsimFields().add("service", kVenn).add("account", Text(account)));
}

int CCloudService::UserRegCheck(const char *account, const char *password, const char *code)
{
    return Call("register",
                DevsimFields()
                    .add("service", kVenn)
                    .add("account", Text(account))
                    .add("password", Text(password))
                    .add("code", Text(code)));
}

int CCloudService::ForgetPwd(const char *account)
{
    return Call("forgetcode", DevsimFields().add("service", kVenn).add("account", Text(account)));
}

int CCloudService::ForgetPwdCheck(const char *account, const char *password, const char *code)
{
    return Call("forget",
                DevsimFields()
                    .add("service", kVenn)
                    .add("account", Text(account))
                    .add("password", Text(password))
                    .add("code", Text(code)));
}

int CCloudService::VennDeviceCall(const char *op, DevsimFields fields)
{
    Account venn;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        venn = m_venn;
    }
    if (!venn.signedIn)
        return 1001; // "Authentication error,please log in again"
    // The signed-in account's service, user and password are added after the operation's own
    // fields.
    return Call(op, fields.add("service", kVenn).add("user", venn.user).add("password", venn.password));
}

int CCloudService::AddDevice(const char *cloudId, const char *name)
{
    return VennDeviceCall("add", DevsimFields().add("id", Text(cloudId)).add("name", Text(name)));
}

int CCloudService::DecDevice(const char *cloudId)
{
    return VennDeviceCall("del", DevsimFields().add("id", Text(cloudId)));
}

int CCloudService::DeviceEdit(const char *cloudId, const char *name)
{
    return VennDeviceCall("edit", DevsimFields().add("id", Text(cloudId)).add("name", Text(name)));
}

int CCloudService::DeviceShare(const char *cloudId, const char *target, const char *remark, int mode)
{
    return VennDeviceCall("share",
                          DevsimFields()
                              .add("id", Text(cloudId))
                              .add("target", Text(target))
                              .add("remark", Text(remark))
                              .add("mode", mode));
}

int CCloudService::GetDevState(CloudStateEntry *entries, int count)
{
    if (!entries || count <= 0)
        return 0;
    DevsimFields request;
    request.add("service", kVenn);
    for (int i = 0; i < count; ++i) {
        // The address area may be full without a NUL, so strnlen bounds the length by the area's
        // size.
        const std::string id(entries[i].address, strnlen(entries[i].address, sizeof entries[i].address));
        // Each entry goes out as "address|state".
        request.add("entry", id + "|" + std::to_string(entries[i].state));
    }
    DevsimFields reply;
    const int result = Call("states", request, &reply);
    if (result != 0)
        return result;
    const std::vector<std::string> states = reply.values("state");
    // Replies are matched to entries by position, and entries beyond the reply keep their state. A
    // reply line "x|1" sets 1, and a line without a second field sets 0.
    for (int i = 0; i < count && size_t(i) < states.size(); ++i) {
        const std::vector<std::string> f = devsim::splitBar(states[size_t(i)]);
        entries[i].state = f.size() > 1 ? Number(f[1]) : 0;
    }
    return 0;
}

bool CCloudService::LoginZQUser(const char *user, const char *password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return SignIn(kZq, &m_zq, user, password) == 0;
}

bool CCloudService::GetZQDevList(const char *folder, int page, int pageSize, ZQListEntry *entries, int *count)
{
    if (count)
        *count = 0;
    Account zq;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        zq = m_zq;
    }
    // count is already 0, so every false return reports no entries.
    if (!zq.signedIn || !entries || !count || page < 0 || pageSize <= 0)
        return false;
    std::vector<Listed> list;
    // The whole folder is fetched and paged here: page 2 of size 10 copies entries 20 to 29, and a
    // page past the end returns true with count 0.
    if (List(kZq, zq, Text(folder), Page(), &list, nullptr) != 0)
        return false;
    const size_t first = size_t(page) * size_t(pageSize);
    int n = 0;
    for (size_t i = first; i < list.size() && n < pageSize; ++i, ++n) {
        ZQListEntry &e = entries[n];
        e.kind = list[i].kind;
        Put(e.name, list[i].name);
        Put(e.deviceId, list[i].id);
        Put(e.user, list[i].user);
        Put(e.password, list[i].password);
    }
    *count = n;
    return true;
}

bool CCloudService::Importend()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Resetting the account signs zq out and forgets its credentials.
    m_zq = Account();
    return true;
}

bool CCloudService::LoginOlvarUser(const char *user, const char *password, int *out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int result = SignIn(kOlvar, &m_olvar, user, password);
    // The Olvar service tells only "signed in" or the refusal's code; an unreachable service gives none.
    if (out)
        *out = result == RESULT_UNREACHABLE ? 0 : result;
    return result == 0;
}

int CCloudService::GetOlvarDeviceList(OlvarDeviceEntry *entries)
{
    Account olvar;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        olvar = m_olvar;
    }
    if (!olvar.signedIn)
        return -RESULT_NOT_SIGNED_IN;
    if (!entries)
        return 0;
    std::vector<Listed> list;
    int total = 0;
    // A default Page requests the whole list; total comes from the reply or else from the entries
    // kept.
    const int result = List(kOlvar, olvar, std::string(), Page(), &list, &total);
    if (result != 0)
        return -result;
    // The buffer takes what fits of what came; the count is what the account holds.
    for (size_t i = 0; i < list.size() && i < size_t(OLVAR_LIST_SIZE); ++i) {
        Put(entries[i].cloudId, list[i].id);
        Put(entries[i].name, list[i].name);
        entries[i].devType = list[i].type;
    }
    return total;
}
