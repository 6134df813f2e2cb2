#include "app/StoreDamageReport.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {
std::mutex s_mutex;
QList<StoreDamageReport::Entry> s_entries;
int s_told = 0;

QString copyName(const QString &path, const QString &suffix, int n)
{
    return path + suffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
}

bool taken(const QString &name)
{
    return QFileInfo::exists(name) || QFileInfo(name).isSymLink();
}

QByteArray readRegular(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}
} // namespace

QString StoreDamageReport::KeepCopy(const QString &path, const QString &suffix)
{
    bool opened = false;
    const QByteArray data = readRegular(path, &opened);
    if (!opened)
        return QString();
    for (int n = 1; n < 1000; ++n) {
        QString copy = copyName(path, suffix, n);
        if (taken(copy)) {
            bool same = false;
            if (readRegular(copy, &same) == data && same)
                return copy;
            continue;
        }
        return QFile::copy(path, copy) ? copy : QString();
    }
    return QString();
}

QString StoreDamageReport::MoveAside(const QString &path, const QString &suffix)
{
    for (int n = 1; n < 1000; ++n) {
        const QString aside = copyName(path, suffix, n);
        if (!taken(aside))
            return QFile::rename(path, aside) ? aside : QString();
    }
    return QString();
}

int StoreDamageReport::Note(const QString &file, const QString &copy, bool damaged)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    for (int i = 0; i < s_entries.size(); ++i) {
        if (s_entries.at(i).file == file && s_entries.at(i).copy == copy)
            return i + 1;
    }
    s_entries.append({file, copy, damaged});
    return s_entries.size();
}

QList<StoreDamageReport::Entry> StoreDamageReport::Entries()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_entries;
}

QList<StoreDamageReport::Entry> StoreDamageReport::TakeUntold()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const QList<Entry> untold = s_entries.mid(s_told);
    s_told = s_entries.size();
    return untold;
}

int StoreDamageReport::Told()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_told;
}

void StoreDamageReport::Clear()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_entries.clear();
    s_told = 0;
}
