#pragma once

#include "SDK/common/QuvoSdk.h"
#include "model/CThreadSqlConnection.h"

#include <QList>
#include <QString>

// The tables of the storage index.
enum StorageTableKind {
    STORAGE_MANUAL_RECORD = 0, // recordings of record type 4
    STORAGE_TIME_RECORD = 1,   // recordings of every other record type
    STORAGE_PICTURE = 2,       // snapshots, whatever their record type
};

// The statements of "StoryageInfo.db". Every value is bound, so paths and addresses may hold
// apostrophes or any other character.
class StorageIndexDb
{
public:
    enum { MANUAL_RECORD_TYPE = 4 };

    static StorageTableKind TableFor(bool picture, int recordType);

    bool Open(const QString &path);
    void Close();
    QString Path() const { return m_db.Path(); }
    void DropThreadConnection();
    void CreateTable(StorageTableKind kind);
    // Rows of the query's table whose span touches the query's span, in the order they were added;
    // at most `limit`. The row count, -1 when the statement fails.
    int SelectRecords(const RecordQueryInfo &query, int limit, QList<VG_Record_File_Info> *rows);
    // Rows of `kind` on one drive in the order they were added, from row `offset` on.
    int SelectByDrive(const QString &driveKey, int limit, int offset, StorageTableKind kind,
                      QList<VG_Record_File_Info> *rows);
    bool InsertRecord(const VG_Record_File_Info &entry, const QString &driveKey);
    void DeleteByPath(const QString &path, StorageTableKind kind);

private:
    int Select(const QString &sql, const QVariantList &values, QList<VG_Record_File_Info> *rows);

    CThreadSqlConnection m_db{QStringLiteral("StoryageInfo")};
};
