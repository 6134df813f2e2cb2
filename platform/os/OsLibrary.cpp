/*
 * Loads shared libraries and looks up symbols through dlopen and dlsym, mapping names that end in
 * ".dll" to ".so" candidates. CandidateNames derives the paths, and FindFile and Load try them in
 * order. When Load or Symbol fails, the loader's message is kept in a mutex-guarded string, and
 * LastError returns a copy of it.
 */
#include "platform/os/OsLibrary.h"

#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>

namespace OsLibrary {
namespace {
std::mutex g_errorMutex;
std::string g_lastError;

void keepError(const char *err)
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_lastError = err ? err : "";
}

bool endsWithDll(const std::string &s)
{
    if (s.size() < 4)
        return false;
    std::string tail = s.substr(s.size() - 4);
    for (char &c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".dll";
}
} // namespace

std::string CandidateNames(const std::string &path, std::string *second)
{
    if (!endsWithDll(path)) {
        if (second)
            second->clear();
        return path;
    }
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = path.substr(dir.size());
    const std::string stem = file.substr(0, file.size() - 4);
    if (second)
        *second = dir + stem + ".so";
    // For example, "plugins/Cam.dll" gives "plugins/libCam.so", with "plugins/Cam.so" in second.
    return dir + "lib" + stem + ".so";
}

std::string FindFile(const std::string &path)
{
    auto isFile = [](const std::string &p) {
        struct stat st;
        return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    std::string second;
    std::string first = CandidateNames(path, &second);
    if (isFile(first))
        return first;
    return isFile(second) ? second : std::string();
}

void *Load(const std::string &path)
{
    if (path.empty()) {
        keepError("empty library name");
        return nullptr;
    }
    std::string second;
    const std::string first = CandidateNames(path, &second);
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // at a later call.
    void *handle = dlopen(first.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && !second.empty())
        handle = dlopen(second.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        keepError(dlerror());
    return handle;
}

void *Symbol(void *handle, const char *name)
{
    if (!handle || !name)
        return nullptr;
    // Clears any older loader error so that the dlerror() below reports this lookup.
    dlerror();
    void *sym = dlsym(handle, name);
    if (!sym)
        keepError(dlerror());
    return sym;
}

std::string LastError()
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    return g_lastError;
}

} // namespace OsLibrary
