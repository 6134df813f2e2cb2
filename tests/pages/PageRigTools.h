#pragma once
// What the page rigs on the device simulator share: the pictures drawn into a grid's window, the
// messages their pump handed on, and the skin of the screenshot programs.

#include <QApplication>
#include <QDir>
#include <QList>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "msg/InnerMsg.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/videownd/CVideoWnd.h"

namespace PageRigTools {

inline quint64 Frames(const CVideoWnd *grid, int index)
{
    const auto target = FrameWindowTable::Find(grid->GetWndHandle(index));
    return target ? target->FrameCount() : 0;
}

inline bool WaitFrames(const CVideoWnd *grid, int index, quint64 count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return Frames(grid, index) >= count; }, timeoutMs);
}

// Waits until `seen` holds a message that `match` accepts, and takes it out.
inline bool TakeSeen(QList<Inner_Msg_t> &seen, const std::function<bool(const Inner_Msg_t &)> &match, Inner_Msg_t *out,
                     int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            for (int i = 0; i < seen.size(); ++i) {
                if (match(seen[i])) {
                    if (out)
                        *out = seen[i];
                    seen.removeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

// The runnable tree's language and skin `skin` (1 or 2), as the program finds them beside its folder.
inline void PrepareShotSkin(QApplication &app, int skin)
{
    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(QStringLiteral(KORVEL_TREE "/bin"));
    language->init(QStringLiteral(KORVEL_TREE "/Organization/Config.ini"));
    CAppContext *context = CAppContext::GetInstance();
    context->m_nStyle = skin;
    context->m_strResourceDir = QStringLiteral(KORVEL_TREE) + (skin == 1 ? "/ResourcesBlank" : "/ResourcesWhite");
    context->m_strQssDir = context->m_strResourceDir + QStringLiteral("/Qss");
    app.setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
    CVideoWnd::SetLanguageFile(language->currentLanguage());
    CVideoWnd::SetSkin(skin);
}

// The screenshot programs' arguments, `<folder> [skin 1|2]`: the folder is made and the skin set up.
// False, with the usage printed, when the folder is missing.
inline bool StartShots(QApplication &app, int argc, char **argv, QString *folder, int *skin)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <folder> [skin]\n", argv[0]);
        return false;
    }
    *folder = QString::fromLocal8Bit(argv[1]);
    *skin = argc > 2 ? atoi(argv[2]) : 1;
    QDir().mkpath(*folder);
    PrepareShotSkin(app, *skin);
    return true;
}

} // namespace PageRigTools
