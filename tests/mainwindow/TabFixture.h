#pragma once

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTabPages.h"
#include "widgets/WidgetSkin.h"

#include <QLabel>
#include <QMap>

// Stand-in pages for the tab tests: each kind of the registry makes a label named after it.
namespace TabFixture {

inline QMap<int, int> &made()
{
    static QMap<int, int> counts; // page kind * 10 + live index -> pages made
    return counts;
}

inline void RegisterPages()
{
    for (tab_type type : {TAB_LIVEVIEW, TAB_EVENT, TAB_PLAYBACK, TAB_EMAP, TAB_LOG, TAB_DEVICECFG, TAB_USER,
                          TAB_DEVICES, TAB_TOURTASK, TAB_EVENTCFG, TAB_RECORDPLAN}) {
        CGuiCenter::RegisterFactory(type, [type](int index) -> QWidget * {
            ++made()[type * 10 + index];
            auto *page = new QLabel;
            page->setObjectName(QStringLiteral("page %1 %2").arg(int(type)).arg(index));
            return page;
        });
    }
}

// Skin, language and the title-strip images, as the program has them before its main window.
inline bool Setup(int skin)
{
    if (!WidgetSkin::Setup(skin))
        return false;
    CAppContext *context = CAppContext::GetInstance();
    context->m_nTabHeight = 36;
    context->m_nMenuRights = 0xFFFF;
    context->LoadImages();
    return !context->m_imgTitle.isNull();
}

} // namespace TabFixture
