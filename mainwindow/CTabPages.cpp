/*
 * Translates between page kinds, their translated tab titles, their tab pictures and the registry
 * pages behind them. It does this through one table with a row per kind, searched linearly. Title,
 * TabImage and TypeOfTitle compare a title against the translated title of each row, so they
 * follow the current language. Label and TitleOfLabel escape the "&" of a title for display on a
 * tab bar and undo it. PageName reads a tab back into a title, taking the skin style into account.
 */
#include "mainwindow/CTabPages.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTabRules.h"
#include "model/UserRights.h"

#include <QTabBar>
#include <QVariant>

namespace {
// One row per kind; `image` is a path relative to the context's resource folder, and `right` is
// the menu right that NeededRight returns.
struct PageKind
{
    tab_type type;
    const char *key;
    const char *image;
    int right; // menu right the user needs to open it
};

// The start page needs no right (0). Any kind missing from this table also gets 0 from
// NeededRight.
const PageKind kKinds[] = {
    {TAB_NEWTAB, "Main.new Tab", "/TabImages/Home.png", 0},
    {TAB_LIVEVIEW, "Main.Live View", "/TabImages/Monitor_normal.png", UserRights::LiveView},
    {TAB_EVENT, "Main.Event", "/TabImages/AlarmInfo_normal.png", UserRights::Event},
    {TAB_PLAYBACK, "Main.Playback", "/TabImages/playback_normal.png", UserRights::Playback},
    {TAB_EMAP, "Main.E-Map", "/TabImages/Map_normal.png", UserRights::EMap},
    {TAB_LOG, "Main.Log", "/TabImages/VersionInfo_normal.png", UserRights::Log},
    {TAB_DEVICECFG, "Main.Device CFG", "/TabImages/DeviceConfig_normal.png", UserRights::DevicesCfg},
    {TAB_USER, "Main.User", "/TabImages/UserManager_normal.png", UserRights::User},
    {TAB_DEVICES, "Main.Devices", "/TabImages/DeviceManager_normal.png", UserRights::Devices},
    {TAB_TOURTASK, "Main.Tour & Task", "/TabImages/TourConfig_normal.png", UserRights::TourTask},
    {TAB_EVENTCFG, "Main.Event CFG", "/TabImages/AlarmConfig_normal.png", UserRights::EventConfig},
    {TAB_RECORDPLAN, "Main.Record Plan", "/TabImages/RecordPlan_normal.png", UserRights::RecordPlan},
};

// A linear search of the table. Null for an unlisted kind, which makes HasPage false, Title empty
// and NeededRight 0.
const PageKind *kindOf(tab_type type)
{
    for (const PageKind &kind : kKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

} // namespace

QString CTabPages::Title(tab_type type, int liveNumber)
{
    const PageKind *kind = kindOf(type);
    if (!kind)
        return QString();
    // Only live pages carry a number. For example, liveNumber 2 gives the translated live-view
    // title followed by " 2".
    if (type == TAB_LIVEVIEW)
        return Tr(kind->key) + QStringLiteral(" ") + QString::number(liveNumber);
    return Tr(kind->key);
}

QString CTabPages::StartTitle()
{
    return Title(TAB_NEWTAB);
}

QString CTabPages::LivePrefix()
{
    return Tr("Main.Live View");
}

// A live-view title matches only with its number 1 to LIVE_PAGES appended, so the bare live-view
// prefix gets no picture.
QString CTabPages::TabImage(const QString &title)
{
    if (title.isEmpty())
        return QString();
    for (const PageKind &kind : kKinds) {
        bool match = false;
        if (kind.type == TAB_LIVEVIEW) {
            for (int n = 1; n <= CGuiCenter::LIVE_PAGES && !match; ++n)
                match = title == Title(TAB_LIVEVIEW, n);
        } else {
            match = title == Tr(kind.key);
        }
        if (match)
            return CAppContext::GetInstance()->m_strResourceDir + QString::fromLatin1(kind.image);
    }
    return QString();
}

bool CTabPages::HasPage(tab_type type)
{
    // The start page is in the table but is made per tab by the window, so it is not counted as a
    // page here.
    return type != TAB_NEWTAB && kindOf(type);
}

int CTabPages::NeededRight(tab_type type)
{
    const PageKind *kind = kindOf(type);
    return kind ? kind->right : 0;
}

QWidget *CTabPages::Page(tab_type type, int liveIndex, QWidget *holder)
{
    if (!HasPage(type))
        return nullptr;
    // Only live view passes its index to the registry; every other kind asks for index 0.
    return CGuiCenter::GetInstance()->GetPage(type, type == TAB_LIVEVIEW ? liveIndex : 0, holder);
}

QString CTabPages::Label(const QString &title)
{
    QString label = title;
    // A tab bar reads "&" as a shortcut marker. For example, "Tour & Task" becomes "Tour && Task"
    // so that one "&" is shown; TitleOfLabel turns it back.
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString CTabPages::TitleOfLabel(const QString &label)
{
    QString title = label;
    return title.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString CTabPages::PageName(const QTabBar *bar, int index)
{
    // In style 2 the text of a converted tab is empty, so the data holds the title; a tab not yet
    // converted still has its text.
    QString title = TitleOfLabel(bar->tabText(index));
    if (CAppContext::GetInstance()->m_nStyle == 1)
        return title;
    const QString data = bar->tabData(index).toString();
    return data.isEmpty() ? title : data;
}

int CTabPages::TypeOfTitle(const QString &title)
{
    // A comparison against each kind's current translated title; live titles are tried with the
    // numbers 1 to LIVE_PAGES.
    if (title == CTabPages::Title(TAB_NEWTAB) || title == CTabPages::StartTitle())
        return TAB_NEWTAB;
    for (int n = 1; n <= CTabRules::LIVE_PAGES; ++n)
        if (title == CTabPages::Title(TAB_LIVEVIEW, n))
            return TAB_LIVEVIEW;
    const tab_type order[] = {TAB_EVENT,   TAB_PLAYBACK, TAB_EMAP,     TAB_LOG,        TAB_USER,
                              TAB_DEVICES, TAB_TOURTASK, TAB_EVENTCFG, TAB_RECORDPLAN, TAB_DEVICECFG};
    for (tab_type type : order)
        if (title == CTabPages::Title(type))
            return type;
    // A title of no page: written as a start page, which the restore turns into one.
    return TAB_NEWTAB;
}
