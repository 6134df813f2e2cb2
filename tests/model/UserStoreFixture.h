/*
 * Points the CAppContext singleton's data folder and its user, role and view file paths into a
 * fresh temporary folder for as long as the object lives, and offers reads, writes and existence
 * checks of files there by name. Since the context is shared, two fixtures alive at once would
 * overwrite each other's paths.
 */
#pragma once

#include "app/CAppContext.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A data folder of its own for the user and role stores: the context's paths point into it.
class UserDataDir
{
public:
    UserDataDir()
    {
        CAppContext *context = CAppContext::GetInstance();
        context->m_strDataDir = dir.path();
        context->m_strUserInfoPath = path("userinfo.xml");
        context->m_strRoleInfoPath = path("roleinfo.xml");
        context->m_strViewInfoPath = path("viewinfo.xml");
    }
    ~UserDataDir()
    {
        CAppContext *context = CAppContext::GetInstance();
        context->m_strDataDir.clear();
        context->m_strUserInfoPath = QStringLiteral("/userinfo.xml");
        context->m_strRoleInfoPath = QStringLiteral("/roleinfo.xml");
    }

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // True only when the file opened and every byte was written; an existing file is truncated
    // first.
    bool write(const QString &name, const QByteArray &text) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }
    bool exists(const QString &name) const { return QFile::exists(path(name)); }

    QTemporaryDir dir;
};
