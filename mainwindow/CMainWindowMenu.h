#pragma once

#include <QObject>
#include <functional>

class CClient;
class FatherTabWidget;
class QMenu;
class QPoint;

// The main window's own commands: the user icon's menu (lock, switch user, manual, about), the
// settings icon's system settings dialog, and the restart into a new instance that a switch of
// user or of language asks for. A child of the window; GUI thread only.
class CMainWindowMenu : public QObject
{
    Q_OBJECT
public:
    // `recordProgram` is asked to quit before this instance does.
    CMainWindowMenu(FatherTabWidget *window, CClient *recordProgram);

    // The user icon's menu, a child of the window; the caller deletes it.
    QMenu *BuildMainMenu();
    void ShowMainMenu(const QPoint &globalPos);
    // The system settings dialog, run modally until it closes.
    void OpenSystemConfig();
    // Asks, then starts a new instance and quits.
    void RestartApplication();
    // How a new instance is started (QProcess::startDetached, or by the starter that named a file in
    // KORVEL_RESTART_NOTE, which is asked there); tests replace it.
    using Launcher = std::function<bool(const QString &program)>;
    static void SetRestartLauncher(Launcher launcher);

private slots:
    void slo_Lock_click();
    void slo_Switch_click();
    void slo_Help_click();
    void slo_About_click();

private:
    // Starts a new instance, then asks the record program to quit and quits; false (reported)
    // when the new instance cannot start.
    bool QuitForNewInstance();

    FatherTabWidget *m_pWindow;
    CClient *m_pRecordProgram;
};
