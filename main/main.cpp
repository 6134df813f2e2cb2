#include "app/AppMetaTypes.h"
#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/StartHeapPolicy.h"
#include "app/StoresReadInPart.h"
#include "core/CAppLogger.h"
#include "engine/CLogicMdl.h"
#include "mainwindow/FatherTabWidget.h"
#include "model/XMLViewInfo.h"
#include "pages/users/StartupLogin.h"
#include "platform/os/OsCrashHandler.h"
#include "platform/os/OsHeapArenas.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTextCodec>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Before any thread starts: each would otherwise keep an arena of freed pictures.
    OsHeapArenas::Limit(OsHeapArenas::PROGRAM_LIMIT);
    // Diagnostics of the program, its adapters and Qt go to the log file beside the program, not to
    // the console; what Qt says while the application is built is written once the file is known.
    CAppLogger::CaptureQtMessages();
    QApplication app(argc, argv);
    CAppLogger::GetInstance();
    const QString title = AppStartup::WindowTitleFromPath(QCoreApplication::applicationFilePath());
    const QString programDir = QCoreApplication::applicationDirPath();

    OsCrashHandler::Install(programDir.toUtf8().constData());
    // Before anything reads it: a pipe there would block the start, a damaged file is kept.
    AppStartup::CheckConfig(QDir::cleanPath(programDir + QStringLiteral("/../Organization")));

    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(programDir);
    language->init(QStringLiteral("%1%2").arg(programDir, QStringLiteral("/../Organization/Config.ini")));

    RegisterAppMetaTypes();
    // The context sits below the engine: it learns here how to make the router it will own.
    CAppContext::SetLogicRouterFactory(&CLogicMdl::CreateRouter);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    CAppContext *context = CAppContext::GetInstance();
    const QString styleSheet = AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir);
    app.setStyleSheet(styleSheet);

    const bool firstRun = AppStartup::IsFirstRun(context->m_strDataDir);
    qInfo("%s: data \"%s\", language \"%s\", style sheet %d characters, %s", qUtf8Printable(title),
          qUtf8Printable(context->m_strDataDir), qUtf8Printable(language->currentLanguage()), styleSheet.size(),
          firstRun ? "first run" : "login");

    // For tests of the whole program: every dialog closes as by its close button as soon as it
    // shows, and the main window closes right after the start.
    const bool exitAfterStart = qEnvironmentVariableIntValue("KORVEL_EXIT_AFTER_START") == 1;
    QTimer closeDialogs;
    if (exitAfterStart) {
        QObject::connect(&closeDialogs, &QTimer::timeout, [] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                // What the operator would have read, for the test to see.
                if (const auto *text = dialog->findChild<QLabel *>(QStringLiteral("labtext")))
                    qInfo("%s: %s", dialog->metaObject()->className(), qUtf8Printable(text->text()));
                dialog->close();
            }
        });
        closeDialogs.start(50);
    }

    // Which files could not be read and where their copies are: the settings before the login,
    // the stores once they are loaded. The stores write over a damaged file only after this: those
    // read in part register here as they load and are written again from what was read once told.
    StoresReadInPart readInPart;
    StartupLogin::TellKeptFiles(&readInPart);

    // The stores are read whole from the login to the main window: the heap keeps and readies room
    // for them until the window shows, on every road out.
    // The data center is not made here: the login's checks come first.
    const auto sizeOf = [](const QString &store) { return QFileInfo(store).size(); };
    const QString dataDir = context->m_strDataDir;
    StartHeapPolicy heap(StartHeapPolicy::RoomFor(
        sizeOf(dataDir + QStringLiteral("/data.xml")),
        qMax(sizeOf(dataDir + QStringLiteral("/MonitorScheme.xml")), sizeOf(XMLViewInfo::FilePath()))));

    // The first-run set-up or the login; closed, they end the program without the main window.
    if (!StartupLogin::Admit(firstRun, title, &readInPart))
        return 0;

    FatherTabWidget window(nullptr, &readInPart);
    window.setWindowTitle(title);
    window.resize(1024, 768);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window.move((available.width() - window.width()) / 2, (available.height() - window.height()) / 2);
    // The pages of the last run come back; every device is logged in at its end, so that its
    // alarms are heard from the start.
    window.RestoreLastPage();
    // After the restore, which reads the window's own files of the last run.
    StartupLogin::TellKeptFiles(&readInPart);
    closeDialogs.stop();
    window.show();
    heap.End();
    if (exitAfterStart)
        QTimer::singleShot(0, &window, [&window] { window.on_closeBtn_clicked(true, false); });
    return app.exec();
}
