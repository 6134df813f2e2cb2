#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <mutex>

class QSqlError;
class QSqlQuery;
class QTemporaryDir;

// One SQLite file used from several threads. Qt allows a connection to be used only by the thread
// that made it, so each thread gets its own connection to the file, opened on its first statement and
// closed when the thread ends or the file is closed or opened anew; SQLite serialises the writers
// (busy timeout). Failed opens and statements are written to the diagnostic log.
class CThreadSqlConnection
{
public:
    // namePrefix: the start of the Qt connection names, which also carry the object and the thread.
    explicit CThreadSqlConnection(const QString &namePrefix);
    ~CThreadSqlConnection();
    CThreadSqlConnection(const CThreadSqlConnection &) = delete;
    CThreadSqlConnection &operator=(const CThreadSqlConnection &) = delete;

    // Opens `path` for the calling thread (false when it cannot be opened); every other thread
    // reconnects on its next statement. An empty path gives a temporary file of this object's own,
    // shared by every thread and removed with the object: an unnamed SQLite database would be private
    // to each connection, and a row written by one thread would be missing for the others.
    bool Open(const QString &path);
    // Closes the calling thread's connection; the others close at their next statement or when their
    // thread ends.
    void Close();
    // The file the connections use (the temporary one for an empty path); empty while none is set.
    QString Path() const;

    // The calling thread's connection; an invalid one while closed.
    QSqlDatabase Database();
    // Closes the calling thread's connection now (threads that must not end holding one).
    void DropThreadConnection();
    // Every thread makes a new connection at its next statement: one that did not open, or opened
    // the file read-only, is not kept once the file can be written again.
    void Reconnect();

    // Begins a transaction that writes on `db`, holding the file's write lock from its start (waiting
    // for it as for any write): a transaction that reads first and takes the lock later fails at once
    // ("database is locked", no wait) when another connection wrote in between.
    static bool BeginWrite(const QSqlDatabase &db);
    // Runs `sql` on `query`'s connection with `values` bound in order; a failure is logged.
    static bool Run(QSqlQuery &query, const QString &sql, const QVariantList &values = QVariantList());
    // As Run, on the calling thread's connection, with the statement prepared at its first use and
    // kept for the next ones until the connection goes or ForgetStatements is called: a row of a log
    // is not worth a parse of its SQL. `error` (may be null) takes the failure's.
    bool RunKept(const QString &sql, const QVariantList &values, QSqlError *error = nullptr);
    // Every thread prepares its kept statements anew at their next use (tables dropped or renamed).
    void ForgetStatements() { m_statementGeneration.fetch_add(1); }

private:
    const int m_instance; // never reused, so a thread's connection cache cannot mix two objects
    const QString m_prefix;
    mutable std::mutex m_mutex; // guards the path and the temporary folder
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_tempDir; // made by the first Open with an empty path
    std::atomic<bool> m_bOpen{false};
    std::atomic<int> m_generation{0};          // raised by every Open; older connections are replaced
    std::atomic<int> m_statementGeneration{0}; // raised by ForgetStatements
};
