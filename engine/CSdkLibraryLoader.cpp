/*
 * Turns a library path listed in the SDK settings into a loaded module. FindFile maps a ".dll"
 * name to an existing ".so" in the same folder, and Load opens that file with dlopen. Either
 * failure, a missing file or a loader error, is logged and gives null.
 */
#include "engine/CSdkLibraryLoader.h"

#include <QDebug>
#include <QFileInfo>
#include <dlfcn.h>

QString CSdkLibraryLoader::FindFile(const QString &listedPath)
{
    QFileInfo listed(listedPath);
    // The suffix test ignores case, so "Foo.DLL" is mapped too. For example, "sdk/Foo.dll" is
    // looked up as "sdk/libFoo.so", then "sdk/Foo.so". With neither present the result is empty,
    // never the ".dll" path itself.
    if (listed.suffix().compare(QLatin1String("dll"), Qt::CaseInsensitive) == 0) {
        const QString dir = listed.path() + QLatin1Char('/');
        const QString base = listed.completeBaseName();
        for (const QString &candidate : {dir + QLatin1String("lib") + base + QLatin1String(".so"),
                                         dir + base + QLatin1String(".so")}) {
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        return QString();
    }
    return listed.isFile() ? listedPath : QString();
}

void *CSdkLibraryLoader::Load(const QString &listedPath)
{
    const QString file = FindFile(listedPath);
    if (file.isEmpty()) {
        qDebug() << "------" << "no library for" << listedPath;
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at open, so a library with unresolved symbols fails here
    // instead of at a later call; RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    void *module = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        qDebug() << "------" << dlerror();
    return module;
}
