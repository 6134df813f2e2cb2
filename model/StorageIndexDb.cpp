/*
 * Keeps an SQL index of local recordings and pictures in three tables of one layout, picked by the
 * picture flag and the record type. Each statement runs through CThreadSqlConnection::Run on the
 * database that m_db hands out, with its values bound. Selects turn rows back into
 * VG_Record_File_Info entries marked as local, inserts store an entry under a drive key, and
 * deletes go by file path.
 */
#include "model/StorageIndexDb.h"

#include <QSqlQuery>
#include <QVariant>
#include <cstring>

namespace {
// Indexed directly by a StorageTableKind value.
const char *const kTables[] = {"ManualRecord", "TimeRecord", "Picture"};

QString tableOf(StorageTableKind kind)
{
    return QLatin1String(kTables[kind]);
}

// A fixed text field up to its first zero or its end.
QString fieldText(const char *field, size_t size)
{
    // strnlen stops at size, so a field full to its end without a zero is not read past its array.
    return QString::fromUtf8(field, int(strnlen(field, size)));
}
} // namespace

StorageTableKind StorageIndexDb::TableFor(bool picture, int recordType)
{
    if (picture)
        return STORAGE_PICTURE;
    // Every record type except the manual one shares the time-record table.
    return recordType == MANUAL_RECORD_TYPE ? STORAGE_MANUAL_RECORD : STORAGE_TIME_RECORD;
}

bool StorageIndexDb::Open(const QString &path)
{
    return m_db.Open(path);
}

void StorageIndexDb::Close()
{
    m_db.Close();
}

void StorageIndexDb::DropThreadConnection()
{
    m_db.DropThreadConnection();
}

void StorageIndexDb::CreateTable(StorageTableKind kind)
{
    QSqlQuery query(m_db.Database());
    // Only the table name goes into the text, and it comes from the fixed list; IF NOT EXISTS
    // leaves an existing table as it is.
    CThreadSqlConnection::Run(
        query,
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER "
                       "NOT NULL, ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER "
                       "NOT NULL, endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize INTEGER "
                       "NOT NULL, fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT NULL)")
            .arg(tableOf(kind)));
}

int StorageIndexDb::Select(const QString &sql, const QVariantList &values, QList<VG_Record_File_Info> *rows)
{
    QSqlQuery query(m_db.Database());
    query.setForwardOnly(true);
    // Answering -1 tells a failed statement apart from zero rows found.
    if (!CThreadSqlConnection::Run(query, sql, values))
        return -1;
    int count = 0;
    while (query.next()) {
        const QByteArray path = query.value(QStringLiteral("filePath")).toString().toUtf8();
        // The entry's field holds 255 bytes and a zero: a longer path would name another file.
        if (path.size() >= int(sizeof(VG_Record_File_Info::szFileName)))
            continue;
        VG_Record_File_Info entry;
        // Zeroing first leaves every field that is not read at zero, and it also ends the file
        // name with a zero.
        std::memset(&entry, 0, sizeof entry);
        entry.dwDeviceId = uint32_t(query.value(QStringLiteral("devID")).toLongLong());
        entry.bChannel = uint8_t(query.value(QStringLiteral("channelNo")).toInt());
        entry.tStart = quvo_time_t(query.value(QStringLiteral("startTime")).toLongLong());
        entry.tEnd = quvo_time_t(query.value(QStringLiteral("endTime")).toLongLong());
        entry.bRecordType = uint8_t(query.value(QStringLiteral("recordType")).toInt());
        entry.dwFileSize = uint32_t(query.value(QStringLiteral("filesize")).toLongLong());
        std::memcpy(entry.szFileName, path.constData(), size_t(path.size()));
        entry.bKeep = 1; // the local mark
        rows->append(entry);
        ++count;
    }
    return count;
}

int StorageIndexDb::SelectRecords(const RecordQueryInfo &q, int limit, QList<VG_Record_File_Info> *rows)
{
    const StorageTableKind kind = TableFor(q.bPicture != 0, q.nRecordType);
    // A file matches when it starts no later than the query's end and ends no earlier than its
    // start. For example, a 10:00–10:30 file matches a 10:20–11:00 query. A negative limit becomes
    // 0, which selects nothing.
    return Select(QStringLiteral("SELECT * FROM %1 WHERE devID=? AND channelNo=? AND recordType=? AND startTime<=? "
                                 "AND endTime>=? ORDER BY id LIMIT ?")
                      .arg(tableOf(kind)),
                  {qint64(q.dwDeviceId), q.nChannel, q.nRecordType, qint64(q.tEnd), qint64(q.tStart), qMax(limit, 0)},
                  rows);
}

int StorageIndexDb::SelectByDrive(const QString &driveKey, int limit, int offset, StorageTableKind kind,
                                  QList<VG_Record_File_Info> *rows)
{
    // Rows come in id order: raising the offset by the limit on each call walks a drive's rows
    // page by page.
    return Select(QStringLiteral("SELECT * FROM %1 WHERE fileDriver=? ORDER BY id LIMIT ? OFFSET ?").arg(tableOf(kind)),
                  {driveKey, qMax(limit, 0), qMax(offset, 0)}, rows);
}

bool StorageIndexDb::InsertRecord(const VG_Record_File_Info &e, const QString &driveKey)
{
    // The table is picked the same way SelectRecords picks it for a query, so an entry is found
    // where it was stored.
    const StorageTableKind kind = TableFor(e.bPicture != 0, e.bRecordType);
    QSqlQuery query(m_db.Database());
    // The column list writes fileSize where the table declares filesize; SQL names ignore case, so
    // both mean one column.
    return CThreadSqlConnection::Run(
        query,
        QStringLiteral("INSERT INTO %1 (devID,ip,channelNo,startTime,endTime,recordType,fileSize,fileDriver,filePath)"
                       "VALUES(?,?,?,?,?,?,?,?,?)")
            .arg(tableOf(kind)),
        {qint64(e.dwDeviceId), fieldText(e.szDeviceAddress, sizeof e.szDeviceAddress), int(e.bChannel),
         qint64(e.tStart), qint64(e.tEnd), int(e.bRecordType), qint64(e.dwFileSize), driveKey,
         fieldText(e.szFileName, sizeof e.szFileName)});
}

void StorageIndexDb::DeleteByPath(const QString &path, StorageTableKind kind)
{
    QSqlQuery query(m_db.Database());
    CThreadSqlConnection::Run(query, QStringLiteral("DELETE FROM %1 WHERE filePath=?").arg(tableOf(kind)), {path});
}
