/*
 * Builds a task that takes its row from one found entry: device, channel and times are copied, and
 * the entry is its only record.
 */
#include "model/DownloadTask.h"

DownloadTask *DownloadTask::FromEntry(const VG_Record_File_Info &entry, int kind)
{
    auto *task = new DownloadTask;
    task->bFromRecords = true;
    task->nDevID = int32_t(entry.dwDeviceId);
    task->nChannel = entry.bChannel;
    task->tStart = entry.tStart;
    task->tEnd = entry.tEnd;
    task->nKind = kind;
    task->vecRecords.push_back(entry);
    return task;
}
