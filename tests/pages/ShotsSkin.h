#pragma once
// The start of the pages' screenshot programs `<program> <folder> [skin 1|2]`: the runnable tree's
// language and skin, as the program finds them beside its folder, and the application's sheet.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

// False (after the usage line) without a folder; otherwise the folder exists and `skin` is set.
inline bool StartShots(QApplication &app, int argc, char **argv, const char *program, QString *folder, int *skin)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <folder> [skin]\n", program);
        return false;
    }
    *folder = QString::fromLocal8Bit(argv[1]);
    *skin = argc > 2 ? atoi(argv[2]) : 1;
    QDir().mkpath(*folder);
    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(QStringLiteral(KORVEL_TREE "/bin"));
    language->init(QStringLiteral(KORVEL_TREE "/Organization/Config.ini"));
    CAppContext *context = CAppContext::GetInstance();
    context->m_nStyle = *skin;
    context->m_strResourceDir = QStringLiteral(KORVEL_TREE) + (*skin == 1 ? "/ResourcesBlank" : "/ResourcesWhite");
    context->m_strQssDir = context->m_strResourceDir + QStringLiteral("/Qss");
    app.setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
    return true;
}
