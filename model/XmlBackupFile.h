#pragma once

#include "model/SaveTroubleNotice.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// What the two record-plan files ("backup.xml", "backupPeriod.xml") share: their results, the
// remembered path, whole-file reading and writing, and the one-at-a-time walks of their lists.
class XmlBackupFile
{
public:
    enum Result {
        OK = 0,
        NO_PATH = -101,    // no path given, or one longer than the path field holds
        FILE_ERROR = -102, // not loaded (missing, empty, not XML, damaged) or not written
        NO_ROOT = -201,    // no "BackupManager" element
        NO_NAME = -202,    // a "Channel" without "Name" was skipped; the rest was read
        PARTIAL = -203,    // a record holding a number beyond 32 bits was skipped, or a day holds more
                           // periods than the page's six slots; the rest was read
    };
    enum { PATH_SIZE = 256 };

    // Remembers `path` in `pathField`, reads the file and gives the document to `parse`, whose
    // result it returns. A path that does not fit is not cut (a save would then go to another
    // file): the field is left empty and NO_PATH given. A damaged file gives what was read before
    // the damage to `parse` and FILE_ERROR; a copy of it is kept aside, since the next save
    // replaces it. So is a well-formed file without a "BackupManager" element (NO_ROOT), and one
    // that `parse` did not take whole (NO_NAME, PARTIAL).
    static int Load(char (&pathField)[PATH_SIZE], const char *path,
                    const std::function<int(const TiXmlDocument *)> &parse);
    // Builds a new document and writes it over the file in one step; NO_PATH, writing nothing,
    // while no path is remembered. The write's result goes to the store's `notice`.
    static int Save(const char (&pathField)[PATH_SIZE], const std::function<void(TiXmlDocument *)> &build,
                    SaveTroubleNotice &notice);

    // Walks over an owning list; `cursor` is the index of the element the next step returns.
    template <typename T>
    static T *WalkFirst(const std::vector<std::unique_ptr<T>> &list, size_t *cursor)
    {
        *cursor = list.empty() ? 0 : 1;
        return list.empty() ? nullptr : list.front().get();
    }
    template <typename T>
    static T *WalkNext(const std::vector<std::unique_ptr<T>> &list, size_t *cursor)
    {
        if (*cursor >= list.size()) {
            *cursor = list.size();
            return nullptr;
        }
        return list[(*cursor)++].get();
    }
};
