/*
 * Builds a throw-away folder tree in a QTemporaryDir, which removes it when the object is
 * destroyed. bin() is the folder the program runs from, and path() resolves every other entry
 * against the tree's root.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A throw-away tree like the installed one: bin/, Organization/, skin folders, Language/.
class AppTree
{
public:
    AppTree() { QDir(dir.path()).mkpath("bin"); }
    QString bin() const { return dir.path() + "/bin"; }
    QString path(const QString &relative) const { return dir.path() + "/" + relative; }
    bool write(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    void mkdir(const QString &relative) const { QDir().mkpath(path(relative)); }
    QTemporaryDir dir;
};
