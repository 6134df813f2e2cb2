#include "model/CThreadSqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace {
std::atomic<int> s_nextInstance{0};
std::atomic<int> s_nextThread{0};

// The connections the current thread opened, by object; closed when the thread ends.
struct ThreadConnections
{
    struct Entry
    {
        QString name;
        int generation;
        // By their SQL; they go before their connection, which would otherwise be removed in use.
        std::map<QString, std::unique_ptr<QSqlQuery>> statements;
        int statementGeneration = 0;
    };
    std::map<int, Entry> entries;

    ~ThreadConnections()
    {
        for (auto &entry : entries)
            remove(entry.second);
    }

    static void remove(Entry &entry)
    {
        entry.statements.clear();
        QSqlDatabase::removeDatabase(entry.name);
    }
};
thread_local ThreadConnections t_connections;
thread_local const int t_threadSerial = ++s_nextThread;

bool execBound(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
}

void warnFailed(const QSqlQuery &query, const QString &sql)
{
    qWarning("database statement failed: %s: %s", qUtf8Printable(sql), qUtf8Printable(query.lastError().text()));
}
} // namespace

CThreadSqlConnection::CThreadSqlConnection(const QString &namePrefix)
    : m_instance(++s_nextInstance), m_prefix(namePrefix)
{
}

CThreadSqlConnection::~CThreadSqlConnection()
{
    Close();
}

bool CThreadSqlConnection::Open(const QString &path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path;
        if (m_path.isEmpty()) {
            if (!m_tempDir)
                m_tempDir = std::make_unique<QTemporaryDir>();
            if (m_tempDir->isValid())
                m_path = m_tempDir->filePath(m_prefix + QStringLiteral(".db"));
            else
                qWarning("%s: no temporary folder for the database: %s", qUtf8Printable(m_prefix),
                         qUtf8Printable(m_tempDir->errorString()));
        }
    }
    m_generation.fetch_add(1);
    m_bOpen.store(true);
    return Database().isOpen();
}

void CThreadSqlConnection::Close()
{
    m_bOpen.store(false);
    DropThreadConnection();
}

QString CThreadSqlConnection::Path() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

QSqlDatabase CThreadSqlConnection::Database()
{
    if (!m_bOpen.load()) {
        DropThreadConnection();
        return QSqlDatabase();
    }
    const int generation = m_generation.load();
    auto it = t_connections.entries.find(m_instance);
    if (it != t_connections.entries.end()) {
        if (it->second.generation == generation)
            return QSqlDatabase::database(it->second.name, false);
        ThreadConnections::remove(it->second);
        t_connections.entries.erase(it);
    }
    const QString name = QStringLiteral("%1-%2-%3").arg(m_prefix).arg(m_instance).arg(t_threadSerial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(Path());
    // Writers on other threads hold the file only for one statement: wait for them.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    // A failure leaves the connection closed and every statement on it fails.
    if (!db.open()) {
        qWarning("%s: cannot open \"%s\": %s", qUtf8Printable(m_prefix), qUtf8Printable(db.databaseName()),
                 qUtf8Printable(db.lastError().text()));
    } else {
        // A row must not cost a sync of the disk, tens of milliseconds on a busy one: alarms come in
        // storms of hundreds a second, and the message pump that logs them would fall behind while its
        // inbox grows. With the write-ahead journal a commit only appends; SQLite syncs at its
        // checkpoints, and a power loss can cost the last rows but never the file.
        QSqlQuery setup(db);
        Run(setup, QStringLiteral("PRAGMA journal_mode=WAL"));
        Run(setup, QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    ThreadConnections::Entry &entry = t_connections.entries[m_instance];
    entry.name = name;
    entry.generation = generation;
    return db;
}

void CThreadSqlConnection::DropThreadConnection()
{
    auto it = t_connections.entries.find(m_instance);
    if (it == t_connections.entries.end())
        return;
    ThreadConnections::remove(it->second);
    t_connections.entries.erase(it);
}

void CThreadSqlConnection::Reconnect()
{
    m_generation.fetch_add(1);
}

bool CThreadSqlConnection::BeginWrite(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery begin(db);
    return Run(begin, QStringLiteral("BEGIN IMMEDIATE"));
}

bool CThreadSqlConnection::Run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    const bool done = query.prepare(sql) && execBound(query, values);
    if (!done)
        warnFailed(query, sql);
    return done;
}

bool CThreadSqlConnection::RunKept(const QString &sql, const QVariantList &values, QSqlError *error)
{
    QSqlDatabase db = Database();
    auto it = t_connections.entries.find(m_instance);
    if (!db.isOpen() || it == t_connections.entries.end()) {
        QSqlQuery query(db);
        const bool done = Run(query, sql, values);
        if (error)
            *error = query.lastError();
        return done;
    }
    ThreadConnections::Entry &entry = it->second;
    const int statementGeneration = m_statementGeneration.load();
    if (entry.statementGeneration != statementGeneration) {
        entry.statements.clear();
        entry.statementGeneration = statementGeneration;
    }
    std::unique_ptr<QSqlQuery> &kept = entry.statements[sql];
    if (!kept) {
        auto query = std::make_unique<QSqlQuery>(db);
        if (!query->prepare(sql)) {
            warnFailed(*query, sql);
            if (error)
                *error = query->lastError();
            entry.statements.erase(sql);
            return false;
        }
        kept = std::move(query);
    }
    const bool done = execBound(*kept, values);
    if (!done)
        warnFailed(*kept, sql);
    if (error)
        *error = kept->lastError();
    // Reset, so that no statement is left in progress for a commit or a drop of its table.
    kept->finish();
    return done;
}
