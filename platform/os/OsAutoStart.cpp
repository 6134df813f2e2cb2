/*
 * Manages a per-user XDG autostart entry for a named program. ConfigHome picks the configuration
 * folder and EntryPath builds the entry's path from it. Set creates the folder chain, writes the
 * entry to a temporary file and renames it into place. Remove deletes the entry and IsSet checks
 * that it exists.
 */
#include "platform/os/OsAutoStart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string ConfigHome()
{
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return xdg;
    const char *home = std::getenv("HOME");
    // With HOME unset as well, the result is "/.config".
    return std::string(home ? home : "") + "/.config";
}

bool MakeFolders(const std::string &path)
{
    // Creates each prefix that ends before a '/' and then the whole path; "/a/b" tries "/a" and
    // then "/a/b". Folders that already exist are no error.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The Exec line quotes the path: a blank in a folder name must not split it.
std::string Quoted(const char *path)
{
    std::string out = "\"";
    for (const char *c = path; *c; ++c) {
        if (*c == '"' || *c == '\\' || *c == '`' || *c == '$')
            out += '\\';
        out += *c;
    }
    return out + "\"";
}
} // namespace

namespace OsAutoStart {

std::string EntryPath(const char *name)
{
    return ConfigHome() + "/autostart/" + name + ".desktop";
}

bool Set(const char *name, const char *programPath)
{
    if (!MakeFolders(ConfigHome() + "/autostart"))
        return false;
    const std::string path = EntryPath(name);
    const std::string temp = path + ".tmp";
    FILE *f = std::fopen(temp.c_str(), "w");
    if (!f)
        return false;
    const std::string text = std::string("[Desktop Entry]\nType=Application\nName=") + name
        + "\nExec=" + Quoted(programPath) + "\nX-GNOME-Autostart-enabled=true\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename replaces an older entry in one step, so no reader sees a half-written file; on
    // any failure the temporary file is removed.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool Remove(const char *name)
{
    const std::string path = EntryPath(name);
    return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

bool IsSet(const char *name)
{
    return access(EntryPath(name).c_str(), F_OK) == 0;
}

} // namespace OsAutoStart
