#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <mutex>

class QSqlQuery;

// One SQLite file used from several threads. Qt allows a connection to be used only by the thread
// that made it, so each thread gets its own connection to the file, opened on its first statement and
// closed when the thread ends or the file is closed or opened anew; SQLite serialises the writers
// (busy timeout).
class CThreadSqlConnection
{
public:
    // namePrefix: the start of the Qt connection names, which also carry the object and the thread.
    explicit CThreadSqlConnection(const QString &namePrefix);
    ~CThreadSqlConnection();
    CThreadSqlConnection(const CThreadSqlConnection &) = delete;
    CThreadSqlConnection &operator=(const CThreadSqlConnection &) = delete;

    // Opens `path` for the calling thread (false when it cannot be opened); every other thread
    // reconnects on its next statement. An empty path gives each connection a private temporary
    // database.
    bool Open(const QString &path);
    // Closes the calling thread's connection; the others close at their next statement or when their
    // thread ends.
    void Close();
    QString Path() const;

    // The calling thread's connection; an invalid one while closed.
    QSqlDatabase Database();
    // Closes the calling thread's connection now (threads that must not end holding one).
    void DropThreadConnection();

    // Runs `sql` on `query`'s connection with `values` bound in order.
    static bool Run(QSqlQuery &query, const QString &sql, const QVariantList &values = QVariantList());

private:
    const int m_instance; // never reused, so a thread's connection cache cannot mix two objects
    const QString m_prefix;
    mutable std::mutex m_mutex; // guards the path
    QString m_path;
    std::atomic<bool> m_bOpen{false};
    std::atomic<int> m_generation{0}; // raised by every Open; older connections are replaced
};
