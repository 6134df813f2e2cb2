/*
 * Keeps the single configuration screen and exposes the functions the program calls to drive it.
 * Every call except Configure_Language returns -1 until Configure_Init has made a screen. The
 * QPointer reads null once the widget is deleted, including by its parent, so later calls see no
 * screen. Texts are read when the screen is built, so Configure_Language comes before
 * Configure_Init.
 */
#include "platform/configure/ConfigureApi.h"

#include "platform/configure/CConfigureScreen.h"
#include "platform/configure/CConfigureTexts.h"

#include <QPointer>
#include <QRect>

namespace {
QPointer<CConfigureScreen> g_screen;
}

int Configure_Language(const QString &label)
{
    // The label is the program's language file: the screens built after this show its texts.
    CConfigureTexts::Load(label);
    return 0;
}

int Configure_Init(QWidget *host)
{
    if (!host)
        return -1;
    // Any earlier screen is replaced; deleting a null pointer does nothing.
    delete g_screen.data();
    // Beside the host, so that the host's geometry places it.
    g_screen = new CConfigureScreen(host->parentWidget() ? host->parentWidget() : host);
    // Hidden until Configure_MoveWindow shows it.
    g_screen->hide();
    return 0;
}

int Configure_SetCallbackFunc(void *getCallback, void *setCallback, uintptr_t user)
{
    if (!g_screen)
        return -1;
    // The user value returns to a pointer for the callbacks.
    g_screen->SetCallbacks(reinterpret_cast<ConfigureGetCallback>(getCallback),
                           reinterpret_cast<ConfigureSetCallback>(setCallback), reinterpret_cast<void *>(user));
    return 0;
}

int Configure_IP(int connectType, const QString &address)
{
    if (!g_screen)
        return -1;
    g_screen->SetDevice(connectType, address);
    return 0;
}

int Configure_Refresh()
{
    if (!g_screen)
        return -1;
    g_screen->Refresh();
    return 0;
}

int Configure_MoveWindow(QRect *rect, bool show)
{
    if (!g_screen || !rect)
        return -1;
    g_screen->setGeometry(*rect);
    g_screen->setVisible(show);
    // Raised so that it sits above the host, its sibling.
    if (show)
        g_screen->raise();
    return 0;
}

int Configure_UpgradePos(int position, int total)
{
    if (!g_screen)
        return -1;
    g_screen->SetUpgradePos(position, total);
    return 0;
}

int Configure_UnInit()
{
    if (g_screen)
        g_screen->ClosePreview();
    delete g_screen.data();
    return 0;
}

QWidget *Configure_Window()
{
    return g_screen.data();
}
