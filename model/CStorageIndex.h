#pragma once

#include "SDK/common/QuvoSdk.h"
#include "core/CMyThread.h"
#include "model/StorageIndexDb.h"

#include <QString>
#include <condition_variable>
#include <mutex>

// The index of the local recordings and snapshots in "StoryageInfo.db": answers the local searches,
// forgets files that have gone, and frees the record folder's drive by deleting the oldest indexed
// manual recordings when it runs short of space (the recycle thread).
//
// A "drive" is the file system a path lies on; rows carry its mount point as their drive key.
// Statements come from the GUI thread, the message pump and the recycle thread, each on its own
// connection to the file.
class CStorageIndex
{
public:
    static CStorageIndex *GetInstance();
    static void ReleaseInstance();

    // dataDir: the folder of the file; "../Organization" beside the program when empty. Without that
    // folder the index lives in a temporary file that every thread shares and nothing persists.
    // Failures to open and to write go to the diagnostic log.
    explicit CStorageIndex(const QString &dataDir = QString());
    ~CStorageIndex();
    CStorageIndex(const CStorageIndex &) = delete;
    CStorageIndex &operator=(const CStorageIndex &) = delete;

    // Opens the file in another folder (tests, a data directory of the data center's choosing).
    void Open(const QString &dataDir);
    // The file in use; the temporary one when the folder does not exist.
    QString DatabasePath() const;

    // Entries whose files exist, at most the query's row limit and `capacity`, each with the local
    // mark and the query's picture flag; rows of files that have gone are deleted. -1 when the
    // statement fails.
    int Search(RecordQueryInfo query, VG_Record_File_Info *out, int capacity);
    bool Insert(VG_Record_File_Info entry);
    // Marks a recycle job (both jobs delete the oldest manual recordings of the record folder's
    // drive until it has more free space than the minimum; job false takes 10 rows a pass, job true
    // looks at 50) and starts the thread unless it runs. With wait, returns once it has finished.
    void StartRecycle(bool job, bool wait);
    // Puts an operation-log record of the text into the GUI's inbox.
    void PostOperateLog(const QString &text);

    // The drive key of a path: the mount point of the file system it lies on (relative paths are
    // taken from the program's folder; a path that does not exist yet, from its nearest existing
    // folder). Empty for an empty path and when it cannot be found.
    static QString DriveKeyOf(const QString &path);

private:
    enum { RowsPerPass = 10 };
    struct Job
    {
        bool pending = false;
        unsigned serial = 0; // counts the requests, so one made during a pass is not lost
        int skipped = 0;     // rows kept because their file could not be removed, in this request
    };

    static void RecycleLoop(intptr_t self);
    // One pass of a job; false once the job is done.
    bool RecyclePass(int selectLimit, int *skipped, const QString &driveKey, unsigned minimumMiB);

    StorageIndexDb m_db;
    CMyThread m_thread;
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_idle;
    bool m_bStop = false;
    bool m_bRunning = false; // the loop runs or is about to
    Job m_jobs[2];           // [0] job false, [1] job true
    QString m_strRecordPath; // taken from the settings by the last request
    unsigned m_nMinFreeMiB = 1;
};
