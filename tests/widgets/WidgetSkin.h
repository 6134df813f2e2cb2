#pragma once

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the process context at one skin of the runnable tree (1 "ResourcesBlank", 2
// "ResourcesWhite") and loads the English language file, as the program does at start-up.
namespace WidgetSkin {

inline void Use(int skin)
{
    CAppContext *context = CAppContext::GetInstance();
    const QString folder = skin == 1 ? QStringLiteral("ResourcesBlank") : QStringLiteral("ResourcesWhite");
    context->m_nStyle = skin;
    context->m_strResourceDir = QDir(QStringLiteral(KORVEL_TREE "/") + folder).absolutePath();
    context->m_strQssDir = context->m_strResourceDir + QStringLiteral("/Qss");
}

// Once per process: the language lists grow with every refresh.
inline bool LoadEnglish()
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("Config.ini")));
    if (!config.open(QIODevice::WriteOnly) || config.write("[System]\nLanguage=English\n") < 0)
        return false;
    config.close();
    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(QStringLiteral(KORVEL_TREE "/bin"));
    return language->init(config.fileName());
}

// Dialogs close themselves in these tests; that must not end the test's event loops.
inline bool Setup(int skin)
{
    QApplication::setQuitOnLastWindowClosed(false);
    Use(skin);
    return LoadEnglish();
}

} // namespace WidgetSkin
