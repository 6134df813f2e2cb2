#include "app/AppMetaTypes.h"
#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "engine/CLogicMdl.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/users/StartupLogin.h"
#include "platform/os/OsCrashHandler.h"

#include <QApplication>
#include <QScreen>
#include <QTextCodec>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString title = AppStartup::WindowTitleFromPath(QCoreApplication::applicationFilePath());
    const QString programDir = QCoreApplication::applicationDirPath();

    OsCrashHandler::Install(programDir.toUtf8().constData());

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
    qInfo("%s: data \"%s\", language \"%s\", style sheet %d characters, %s",
          qUtf8Printable(title), qUtf8Printable(context->m_strDataDir), qUtf8Printable(language->currentLanguage()),
          styleSheet.size(), firstRun ? "first run" : "login");

    // For tests of the whole program: every dialog closes as by its close button as soon as it
    // shows, and the main window closes right after the start.
    const bool exitAfterStart = qEnvironmentVariableIntValue("KORVEL_EXIT_AFTER_START") == 1;
    QTimer closeDialogs;
    if (exitAfterStart) {
        QObject::connect(&closeDialogs, &QTimer::timeout, [] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        closeDialogs.start(50);
    }

    // The first-run set-up or the login; closed, they end the program without the main window.
    if (!StartupLogin::Admit(firstRun, title))
        return 0;
    closeDialogs.stop();

    FatherTabWidget window;
    window.setWindowTitle(title);
    window.resize(1024, 768);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window.move((available.width() - window.width()) / 2, (available.height() - window.height()) / 2);
    // The restore of the last pages comes here once the main window has it; until then the
    // window opens on the start page, from which the pages open.
    window.AddNewTab();
    window.show();
    if (exitAfterStart)
        QTimer::singleShot(0, &window, [&window] { window.on_closeBtn_clicked(true, false); });
    return app.exec();
}
