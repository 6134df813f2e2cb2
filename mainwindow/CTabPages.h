#pragma once

#include "mainwindow/TabTypes.h"

#include <QString>

class QTabBar;
class QWidget;

// The page kinds a tab can show: their translated titles, their pictures in skin style 2 and the
// registry page behind them.
class CTabPages
{
public:
    // The translated title; a live page's title carries its number 1 to 4. Empty for kinds
    // without a page.
    static QString Title(tab_type type, int liveNumber = 0);
    static QString StartTitle();
    static QString LivePrefix();
    // The tab picture of a title, under the resource folder; empty when the title is no page's.
    static QString TabImage(const QString &title);
    // A tab bar and a menu take "&" for a shortcut marker: a title is shown through its label, and
    // read back from it.
    static QString Label(const QString &title);
    static QString TitleOfLabel(const QString &label);
    // The page kind of a tab title, as "LastPage.xml" stores it; a title of no page is a start page.
    static int TypeOfTitle(const QString &title);
    // Kinds a tab shows besides the start page.
    static bool HasPage(tab_type type);
    // The menu right (`UserRights::MenuRight`) a user needs to open a page of that kind; 0: none.
    static int NeededRight(tab_type type);
    // The registry page of a kind (the live page `liveIndex`); null when there is none.
    static QWidget *Page(tab_type type, int liveIndex, QWidget *holder = nullptr);
    // A tab's page name: its text in skin style 1, its data in style 2 (where the bar moves the
    // title into the data), or its text while the data is still empty.
    static QString PageName(const QTabBar *bar, int index);
};
