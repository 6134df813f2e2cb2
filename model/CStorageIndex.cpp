/*
 * Keeps the index of local recordings and snapshots. A process-wide instance opens the index file
 * in a data folder, and Search and Insert run on the caller's thread. StartRecycle hands space
 * recovery to one worker thread. Requests and the worker meet under m_mutex: a request marks one
 * of two jobs pending and raises its serial, and the worker runs passes without the lock. The
 * worker clears a job only when a pass reports it done and no request came meanwhile. The
 * destructor sets the stop flag and waits for the worker before closing the file.
 */
#include "model/CStorageIndex.h"

#include "app/CAppContext.h"
#include "app/OperationLogMessage.h"
#include "core/ToolFunctions.h"
#include "msg/AlarmMsgFields.h"
#include "msg/InnerMsg.h"
#include "msg/LogicMsgIds.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstring>

namespace {
// Rows the two jobs select for a pass; each handles at most RowsPerPass of them.
const int kSelectLimit[2] = {10, 50};

// Guards the creation and deletion of the shared instance, so two first callers of GetInstance
// still make one object.
std::mutex g_instanceMutex;
CStorageIndex *g_instance = nullptr;

// QDir::cd fails when the folder is missing, so an absent "../Organization" yields an empty path
// and the index falls back to its temporary file.
QString defaultDataDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    return dir.cd(QStringLiteral("../Organization")) ? dir.absolutePath() : QString();
}

// strnlen stops at the array's end, so a name that fills all of szFileName without a terminator is
// read only up to its last byte.
QString pathOf(const VG_Record_File_Info &entry)
{
    return QString::fromUtf8(entry.szFileName, int(strnlen(entry.szFileName, sizeof entry.szFileName)));
}
} // namespace

CStorageIndex *CStorageIndex::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CStorageIndex;
    return g_instance;
}

void CStorageIndex::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Deleting runs the destructor, which waits for a recycle pass under way.
    delete g_instance;
    g_instance = nullptr;
}

CStorageIndex::CStorageIndex(const QString &dataDir)
{
    Open(dataDir.isEmpty() ? defaultDataDir() : dataDir);
}

CStorageIndex::~CStorageIndex()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so the loop sees it between jobs and StartRecycle refuses new work;
        // the wait below then outlasts at most the pass in progress.
        m_bStop = true;
    }
    m_thread.wait(); // a pass under way completes first
    m_db.Close();
}

void CStorageIndex::Open(const QString &dataDir)
{
    const QDir dir(dataDir);
    // An empty or missing folder gives an empty path, which leaves the index in the temporary
    // file.
    const QString path =
        !dataDir.isEmpty() && dir.exists() ? dir.absoluteFilePath(QStringLiteral("StoryageInfo.db")) : QString();
    m_db.Open(path); // a failure is logged, and statements on the closed connection fail
    m_db.CreateTable(STORAGE_MANUAL_RECORD);
    m_db.CreateTable(STORAGE_TIME_RECORD);
    m_db.CreateTable(STORAGE_PICTURE);
}

QString CStorageIndex::DatabasePath() const
{
    return m_db.Path();
}

QString CStorageIndex::DriveKeyOf(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // Without an application object, relative paths resolve against the working folder instead.
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    QString folder = QDir::cleanPath(QDir(base).absoluteFilePath(path));
    // Climbs toward the root until a folder exists, so a path not yet made still finds its drive:
    // "/mnt/rec/new/a.mp4" with only /mnt/rec present gives the mount point holding /mnt/rec.
    while (!QFileInfo::exists(folder) && !QDir(folder).isRoot())
        folder = QFileInfo(folder).path();
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.rootPath() : QString();
}

int CStorageIndex::Search(RecordQueryInfo query, VG_Record_File_Info *out, int capacity)
{
    if (!out)
        return -1;
    QList<VG_Record_File_Info> rows;
    // Both the page size and the caller's capacity bound the select.
    const int found = m_db.SelectRecords(query, qMin(query.nPageSize, capacity), &rows);
    // Zero rows, and the -1 of a failed statement, pass straight through.
    if (found < 1)
        return found;
    const StorageTableKind table = StorageIndexDb::TableFor(query.bPicture != 0, query.nRecordType);
    int written = 0;
    for (const VG_Record_File_Info &entry : rows) {
        const QString path = pathOf(entry);
        // A file deleted outside the program drops its row here and leaves no gap in out, so fewer
        // rows than were found can come back.
        if (!QFileInfo::exists(path)) {
            m_db.DeleteByPath(path, table);
            continue;
        }
        out[written] = entry;
        out[written].bPicture = query.bPicture;
        ++written;
    }
    return written;
}

bool CStorageIndex::Insert(VG_Record_File_Info entry)
{
    return m_db.InsertRecord(entry, DriveKeyOf(pathOf(entry)));
}

void CStorageIndex::StartRecycle(bool job, bool wait)
{
    const CAppContext *context = CAppContext::GetInstance();
    const QString recordPath = context->m_strHandleRecordPath;
    const int minimum = context->m_nMinFreeSpace;

    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_bStop)
        return;
    m_strRecordPath = recordPath;
    // A setting of zero or below still asks for 1 MiB free.
    m_nMinFreeMiB = minimum > 0 ? unsigned(minimum) : 1u;
    Job &marked = m_jobs[job ? 1 : 0];
    marked.pending = true;
    // The loop compares this serial after a pass, so a request made while a pass was finishing
    // keeps the job pending.
    ++marked.serial;
    // m_bRunning is set before the start, so a second request meanwhile does not start the thread
    // again; the loop clears it under this same lock.
    if (!m_bRunning) {
        m_bRunning = true;
        m_thread.wait(); // the last run has left its loop and ends without the lock
        m_thread.setCallback(&CStorageIndex::RecycleLoop, reinterpret_cast<intptr_t>(this));
        m_thread.start(QThread::InheritPriority);
    }
    if (wait)
        m_idle.wait(lock, [this] { return !m_bRunning; });
}

void CStorageIndex::RecycleLoop(intptr_t arg)
{
    auto *self = reinterpret_cast<CStorageIndex *>(arg);
    std::unique_lock<std::mutex> lock(self->m_mutex);
    for (;;) {
        bool worked = false;
        // Job 0 goes before job 1 in each round; a stop ends the round after the pass in progress.
        for (int j = 0; j < 2 && !self->m_bStop; ++j) {
            Job &job = self->m_jobs[j];
            if (!job.pending)
                continue;
            worked = true;
            const unsigned serial = job.serial;
            // Copied under the lock, so settings changed by a request during the pass take effect
            // only in the next pass.
            const QString recordPath = self->m_strRecordPath;
            const unsigned minimum = self->m_nMinFreeMiB;
            int skipped = job.skipped;
            lock.unlock();
            const bool more = self->RecyclePass(kSelectLimit[j], &skipped, DriveKeyOf(recordPath), minimum);
            lock.lock();
            job.skipped = skipped;
            // Example: a pass that frees enough space returns false, but if StartRecycle raised
            // the serial from 4 to 5 meanwhile, the job stays pending and runs again with its
            // skipped count.
            if (!more && serial == job.serial) {
                job.pending = false;
                job.skipped = 0;
            }
        }
        if (worked && !self->m_bStop)
            continue;
        // Leaves with its connection closed, and looks once more for a request made meanwhile.
        lock.unlock();
        self->m_db.DropThreadConnection();
        lock.lock();
        if (!self->m_bStop && (self->m_jobs[0].pending || self->m_jobs[1].pending))
            continue;
        // Cleared and notified under the lock, so a waiting StartRecycle cannot miss it, and the
        // next request starts the thread anew.
        self->m_bRunning = false;
        self->m_idle.notify_all();
        return;
    }
}

bool CStorageIndex::RecyclePass(int selectLimit, int *skipped, const QString &driveKey, unsigned minimumMiB)
{
    // No drive key (no record path, or no file system found) ends the job at once.
    if (driveKey.isEmpty())
        return false;
    QList<VG_Record_File_Info> rows;
    // Kept rows stay first in the order of addition, so the selection starts after them: every pass
    // either removes rows or moves past them, and the job ends when no row is left.
    if (m_db.SelectByDrive(driveKey, selectLimit, *skipped, STORAGE_MANUAL_RECORD, &rows) < 1)
        return false;
    // Job true selects 50 rows but, like job false, handles at most 10: with skipped at 3, the
    // selection starts at the fourth-oldest row and its first 10 are handled.
    const int count = qMin(int(RowsPerPass), rows.size());
    for (int i = 0; i < count; ++i) {
        const QString path = pathOf(rows.at(i));
        // A file already gone counts as removed and only its row is deleted; a file that exists
        // but cannot be removed keeps its row and raises skipped, so later passes select past it.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            ++*skipped;
            continue;
        }
        m_db.DeleteByPath(path, STORAGE_MANUAL_RECORD);
    }
    // Any nonzero result of the free-space check keeps the job going.
    return CheckDiskFreeSpace(driveKey, minimumMiB) != 0;
}

void CStorageIndex::PostOperateLog(const QString &text)
{
    PushOperationLog(text);
}
