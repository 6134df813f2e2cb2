/*
 * Simulates the cloud-account services on the service port. handle dispatches each request by its
 * "op" field to a private worker that returns the service's own result code, and handle puts that
 * code into the reply as "result" while the transport status stays StOk. Accounts are matched by
 * service, user and password through authorised, and their entries form a tree that findEntry,
 * removeEntry and findFolder walk depth-first. Sign-up and password codes wait in m_codes between
 * issue and use. control lets the test side read those codes, switch devices offline, shape list
 * answers and read back the states the program reported, and device addresses come from the Locate
 * callback given at construction.
 */
#include "platform/devsim/DevsimCloudService.h"

#include "platform/devsim/client/DevsimProtocol.h"

using devsim::DevsimFields;

namespace {

QString text(const DevsimFields &f, const char *key)
{
    return QString::fromStdString(f.value(key));
}

// The entry with that id among `entries` and their folders, or null.
DevsimCloudEntry *findEntry(QVector<DevsimCloudEntry> &entries, const QString &id)
{
    // Depth-first: an entry is tested before its children, and folders never match themselves but
    // are searched through, so a device listed twice yields its first listing in this order.
    for (DevsimCloudEntry &e : entries) {
        if (e.kind != DevsimCloudEntry::Folder && e.id == id)
            return &e;
        if (DevsimCloudEntry *inner = findEntry(e.children, id))
            return inner;
    }
    return nullptr;
}

bool removeEntry(QVector<DevsimCloudEntry> &entries, const QString &id)
{
    // An index loop, because the vector is changed in place; only the first match in depth-first
    // order goes, so a device listed in two folders keeps its later listing.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != DevsimCloudEntry::Folder && entries[i].id == id) {
            entries.remove(i);
            return true;
        }
        if (removeEntry(entries[i].children, id))
            return true;
    }
    return false;
}

// Folders are matched by name, not by id, and the first folder of that name at any depth wins.
const QVector<DevsimCloudEntry> *findFolder(const QVector<DevsimCloudEntry> &entries, const QString &name)
{
    for (const DevsimCloudEntry &e : entries) {
        if (e.kind != DevsimCloudEntry::Folder)
            continue;
        if (e.name == name)
            return &e.children;
        if (const QVector<DevsimCloudEntry> *inner = findFolder(e.children, name))
            return inner;
    }
    return nullptr;
}

} // namespace

DevsimCloudService::DevsimCloudService(const QVector<DevsimCloudAccount> &accounts, Locate locate)
    : m_accounts(accounts), m_locate(std::move(locate))
{
}

DevsimCloudAccount *DevsimCloudService::account(const QString &service, const QString &user)
{
    // The first account with that service and user wins; a user of the same name under another
    // service is a different account.
    for (DevsimCloudAccount &a : m_accounts)
        if (a.service == service && a.user == user)
            return &a;
    return nullptr;
}

DevsimCloudAccount *DevsimCloudService::authorised(const DevsimFields &in, int *result)
{
    // An unknown service and user pair gives UserNotExist before any password check; on success
    // `result` is left as it was, so callers set it to Ok first.
    DevsimCloudAccount *a = account(text(in, "service"), text(in, "user"));
    if (!a)
        *result = UserNotExist;
    else if (a->password != text(in, "password"))
        *result = WrongPassword;
    else
        return a;
    return nullptr;
}

int DevsimCloudService::handle(const DevsimFields &in, DevsimFields *out)
{
    const QString op = text(in, "op");
    int result = Ok;
    // "login" only checks the credentials, so its reply carries nothing but "result".
    if (op == QLatin1String("login"))
        authorised(in, &result);
    else if (op == QLatin1String("list"))
        result = listEntries(in, out);
    else if (op == QLatin1String("regcode") || op == QLatin1String("forgetcode"))
        result = issueCode(text(in, "service"), text(in, "account"), op == QLatin1String("forgetcode"), out);
    else if (op == QLatin1String("register") || op == QLatin1String("forget"))
        result = useCode(in, op == QLatin1String("register"));
    else if (op == QLatin1String("add") || op == QLatin1String("del") || op == QLatin1String("edit")
             || op == QLatin1String("share"))
        result = changeDevices(op, in);
    else if (op == QLatin1String("states"))
        result = reportStates(in, out);
    else if (op == QLatin1String("resolve")) {
        QString address;
        int port = 0;
        // "resolve" fails with transport status StNotFound and no "result" when the id was
        // switched off by "cloudstate" or Locate finds no device; the online test comes first, so
        // an id switched off is never located.
        if (!online(text(in, "id")) || !m_locate(text(in, "id"), &address, &port))
            return devsim::StNotFound;
        out->add("address", address.toStdString()).add("port", port);
    } else {
        // An unknown op is refused at the transport level, so its reply has no "result".
        return devsim::StBadRequest;
    }
    out->add("result", result);
    return devsim::StOk;
}

int DevsimCloudService::listEntries(const DevsimFields &in, DevsimFields *out)
{
    int result = Ok;
    DevsimCloudAccount *a = authorised(in, &result);
    if (!a)
        return result;
    const QString service = text(in, "service");
    // Per-service counter set by "cloudlist": 0 makes every list ServerBusy, a positive count is
    // spent by one each answer, and -1 or no entry never fails. With failafter=2, two lists answer
    // (2 to 1, 1 to 0) and the third gets ServerBusy. Only authorised lists spend it, even one
    // that then names an unknown folder.
    const auto failAfter = m_listFailAfter.find(service);
    if (failAfter != m_listFailAfter.end() && *failAfter == 0)
        return ServerBusy;
    if (failAfter != m_listFailAfter.end() && *failAfter > 0)
        --*failAfter;
    const QString folder = text(in, "folder");
    const QVector<DevsimCloudEntry> *entries = &a->entries;
    // An empty folder or "0" means the account's top level; an unknown folder name gives
    // DeviceNotExist.
    if (!folder.isEmpty() && folder != QLatin1String("0"))
        entries = findFolder(a->entries, folder);
    if (!entries)
        return DeviceNotExist;
    // A page from "start" of at most "max" entries (every one from there when 0 or absent); the
    // service's own limit may make it shorter. "total" counts the whole list.
    const int total = entries->size();
    // Example: total 10, start 8, max 5 lists entries 8 and 9. A start past the end is clamped to
    // total, which lists nothing but still reports "total". With max 0 and a "cloudlist" max of 3,
    // the first three from start are listed.
    const int start = int(qBound<int64_t>(0, in.number("start", 0), total));
    int max = int(qBound<int64_t>(0, in.number("max", 0), total));
    if (max == 0)
        max = total;
    if (m_listMax.value(service) > 0)
        max = qMin(max, m_listMax.value(service));
    for (int i = start; i < total && i < start + max; ++i) {
        const DevsimCloudEntry &e = entries->at(i);
        // Each entry is "kind|id|name|type|user|password", with the values joined by bars as they
        // are.
        out->add("entry",
                 QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(e.kind)
                     .arg(e.id, e.name)
                     .arg(e.type)
                     .arg(e.user, e.password)
                     .toStdString());
    }
    // Counts only the folder's direct entries, not those of folders inside it.
    out->add("total", total);
    return Ok;
}

int DevsimCloudService::issueCode(const QString &service, const QString &name, bool mustExist, DevsimFields *out)
{
    // An empty account name is UserNotExist for both kinds of code.
    if (name.isEmpty())
        return UserNotExist;
    const bool exists = account(service, name) != nullptr;
    // A password code (forgetcode) needs an existing account, and a sign-up code (regcode) needs
    // the name to be free.
    if (mustExist && !exists)
        return UserNotExist;
    if (!mustExist && exists)
        return AlreadyRegistered;
    // Codes count up from m_nextCode, then are taken modulo a million and padded to six digits, so
    // 1000042 gives "000042". A second code for the same service and account replaces the first.
    const QString code = QString::number(m_nextCode++ % 1000000).rightJustified(6, QLatin1Char('0'));
    m_codes.insert(service + QLatin1Char('/') + name, code);
    Q_UNUSED(out); // the code goes to the phone or mailbox, not to the caller
    return Ok;
}

int DevsimCloudService::useCode(const DevsimFields &in, bool registering)
{
    const QString service = text(in, "service");
    const QString name = text(in, "account");
    const QString key = service + QLatin1Char('/') + name;
    DevsimCloudAccount *a = account(service, name);
    if (registering && a)
        return AlreadyRegistered;
    if (!registering && !a)
        return UserNotExist;
    // Only the last code issued for this service and account matches. The checks run as account
    // state, then code, then password length, so a too-short password does not use up the code and
    // the same code can be sent again.
    if (!m_codes.contains(key) || m_codes.value(key) != text(in, "code"))
        return WrongCode;
    // The length is counted in QString characters: "12345" fails and "123456" passes.
    if (text(in, "password").size() < 6)
        return PasswordTooShort;
    m_codes.remove(key);
    if (a) {
        a->password = text(in, "password");
    } else {
        // A newly registered account starts with no devices.
        DevsimCloudAccount created;
        created.service = service;
        created.user = name;
        created.password = text(in, "password");
        m_accounts.append(created);
    }
    return Ok;
}

int DevsimCloudService::changeDevices(const QString &op, const DevsimFields &in)
{
    int result = Ok;
    DevsimCloudAccount *a = authorised(in, &result);
    if (!a)
        return result;
    const QString id = text(in, "id");
    DevsimCloudEntry *entry = findEntry(a->entries, id);
    if (op == QLatin1String("add")) {
        QString address;
        int port = 0;
        // "add" needs Locate to find the id before it looks for duplicates, so an id Locate does
        // not find gives DeviceNotExist even when the account already lists it.
        if (!m_locate(id, &address, &port))
            return DeviceNotExist;
        if (entry)
            return AlreadyAdded;
        // Added at the top level with the default kind CloudDevice, type 1 and no login user or
        // password.
        DevsimCloudEntry added;
        added.id = id;
        added.name = text(in, "name");
        a->entries.append(added);
        return Ok;
    }
    if (!entry)
        return DeviceNotExist;
    if (op == QLatin1String("del")) {
        // Removes only the first listing that findEntry would return.
        removeEntry(a->entries, id);
    } else if (op == QLatin1String("edit")) {
        // Renames this account's listing only; a copy shared earlier keeps its old name.
        entry->name = text(in, "name");
    } else { // share: to another account of the same service
        DevsimCloudAccount *target = account(a->service, text(in, "target"));
        if (!target)
            return UserNotExist;
        if (findEntry(target->entries, id))
            return AlreadyShared;
        // The target gets a value copy, children and login user and password included, at its top
        // level; later edits to either listing do not reach the other.
        target->entries.append(*entry);
    }
    return Ok;
}

int DevsimCloudService::reportStates(const DevsimFields &in, DevsimFields *out)
{
    // Every states request is counted, even one with no entries, and the last report is replaced
    // rather than added to.
    ++m_stateQueries;
    m_lastReport.clear();
    for (const std::string &item : in.values("entry")) {
        const std::vector<std::string> parts = devsim::splitBar(item);
        // Each item is "id|state": a missing id becomes empty and a missing state is recorded as
        // "0".
        const QString id = QString::fromStdString(parts.empty() ? std::string() : parts[0]);
        m_lastReport << id + QLatin1Char(':') + QString::fromStdString(parts.size() > 1 ? parts[1] : "0");
        QString address;
        int port = 0;
        // The answer does not depend on the state the program sent. It is up only when the id is
        // not switched off and Locate finds the device.
        const bool up = online(id) && m_locate(id, &address, &port);
        out->add("state", QStringLiteral("%1|%2").arg(id).arg(up ? 1 : 0).toStdString());
    }
    return Ok;
}

bool DevsimCloudService::online(const QString &id) const
{
    // Ids never switched by "cloudstate" count as online.
    return m_cloudOnline.value(id, true);
}

bool DevsimCloudService::control(const QString &verb, const QHash<QString, QString> &args, QString *text, int *status)
{
    *status = devsim::StOk;
    if (verb == QLatin1String("cloudcode")) {
        // The service defaults to "venn". StNotFound means no code is pending, for example once it
        // has been used.
        const QString service = args.value(QStringLiteral("service"), QStringLiteral("venn"));
        const QString key = service + QLatin1Char('/') + args.value(QStringLiteral("account"));
        if (!m_codes.contains(key)) {
            *status = devsim::StNotFound;
            *text = QStringLiteral("no code sent");
        } else {
            *text = m_codes.value(key);
        }
        return true;
    }
    if (verb == QLatin1String("cloudstate")) {
        // Any state other than "0", a missing one included, marks the id online.
        m_cloudOnline.insert(args.value(QStringLiteral("id")),
                             args.value(QStringLiteral("state")) != QLatin1String("0"));
        *text = QStringLiteral("ok");
        return true;
    }
    if (verb == QLatin1String("cloudlist")) {
        const QString service = args.value(QStringLiteral("service"), QStringLiteral("venn"));
        // Only the settings present change. A max below 0 is stored as 0 (no cap), a non-number
        // parses as 0 too, and a failafter below -1 is stored as -1 (never fail).
        if (args.contains(QStringLiteral("max")))
            m_listMax.insert(service, qMax(0, args.value(QStringLiteral("max")).toInt()));
        if (args.contains(QStringLiteral("failafter")))
            m_listFailAfter.insert(service, qMax(-1, args.value(QStringLiteral("failafter")).toInt()));
        *text = QStringLiteral("ok");
        return true;
    }
    if (verb == QLatin1String("cloudreport")) {
        *text = QStringLiteral("queries=%1 last=%2").arg(m_stateQueries).arg(m_lastReport.join(QLatin1Char(',')));
        return true;
    }
    // For any other verb the status has already been set to StOk, but text is left untouched.
    return false;
}
