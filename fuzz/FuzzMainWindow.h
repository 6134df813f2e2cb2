#pragma once

#include "app/AppMetaTypes.h"
#include "app/CAppContext.h"
#include "engine/CLogicMdl.h"
#include "fuzz/FuzzApplication.h"
#include "mainwindow/FatherTabWidget.h"
#include "model/CDataCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// The main window as main() builds it after the administrator's login, on a data folder of its
// own made once for the run; each input is one start of the window over the file it restores.
class FuzzMainWindow
{
public:
    // Writes `name` ("LastPage.xml", "preview.xml") into the data folder and starts a window
    // that restores it with the given start mode and preview setting.
    static void Start(const char *name, const uint8_t *data, size_t size, int initMode, bool recoverPreview)
    {
        const QString folder = DataFolder();
        if (folder.isEmpty())
            return;
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return;
        file.close();
        CAppContext *context = CAppContext::GetInstance();
        context->m_nInitMode = initMode;
        context->m_bRecoverPreview = recoverPreview;
        {
            FatherTabWidget window;
            window.RestoreLastPage();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    static QString DataFolder()
    {
        static const QString folder = [] {
            FuzzApplication();
            static QTemporaryDir dir;
            QFile ini(dir.filePath(QStringLiteral("Config.ini")));
            if (!dir.isValid() || !ini.open(QIODevice::WriteOnly) || ini.write("[Login]\nFirst=false\n") < 0)
                return QString();
            ini.close();
            RegisterAppMetaTypes();
            CAppContext::SetLogicRouterFactory(&CLogicMdl::CreateRouter);
            CAppContext *context = CAppContext::GetInstance();
            context->m_strDataDir = dir.path();
            context->m_strUserInfoPath = dir.filePath(QStringLiteral("userinfo.xml"));
            context->m_strRoleInfoPath = dir.filePath(QStringLiteral("roleinfo.xml"));
            context->m_strViewInfoPath = dir.filePath(QStringLiteral("viewinfo.xml"));
            context->ReadConfig();
            CDataCenter *center = CDataCenter::GetInstance();
            center->m_strCurrentUser = QStringLiteral("qirnu");
            context->m_strUserName = center->m_strCurrentUser;
            center->LoadAll();
            return dir.path();
        }();
        return folder;
    }
};
