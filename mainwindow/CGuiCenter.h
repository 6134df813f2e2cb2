#pragma once

#include "mainwindow/TabTypes.h"

#include <QObject>
#include <atomic>
#include <functional>

class QWidget;

// The registry of the page widgets. Each page exists at most once (Live View up to four times) and
// is shared by the main window and the detached windows; the window that shows a page's tab holds
// the one instance. A page is created on first request, always in the GUI thread, by the factory
// its page kind registered; a kind without a factory has no page.
//
// Threads: the registry belongs to the GUI thread. Any thread may ask for a page that exists;
// asked from another thread for a page that does not exist yet, the registry returns null and
// creates the page later in the GUI thread.
class CGuiCenter : public QObject
{
    Q_OBJECT
public:
    enum { LIVE_PAGES = 4, KINDS = 16 };
    // Creates the page of its kind without a parent; `index` is the live page (0 to 3), else 0.
    typedef std::function<QWidget *(int index)> PageFactory;
    // Creates the page inside `holder`, the widget that is to show it (null: without a parent). A page
    // with a style sheet of its own that is made without a parent is styled twice: again, whole, when
    // a tab takes it in.
    typedef std::function<QWidget *(int index, QWidget *holder)> HeldPageFactory;

    // The process's registry, created on the first call, which the main window makes in the GUI
    // thread; never released.
    static CGuiCenter *GetInstance();
    // A page kind makes its pages with this factory from now on. GUI thread, before the kind's
    // first request; the event page's factory before the registry is created.
    static void RegisterFactory(tab_type type, PageFactory factory);
    static void RegisterHeldFactory(tab_type type, HeldPageFactory factory);
    static bool HasFactory(tab_type type);

    explicit CGuiCenter(QObject *parent = nullptr);
    ~CGuiCenter() override;

    // The page of a kind (the live page `index`), created when first asked; null when the kind has
    // no page or the page cannot be made in this thread yet. A page made now is made in `holder` when
    // its factory takes one.
    QWidget *GetPage(tab_type type, int index = 0, QWidget *holder = nullptr);
    // The existing page, without creating it.
    QWidget *PeekPage(tab_type type, int index = 0) const;

    QWidget *GetLiveViewWidget(int index);
    QWidget *GetPlayBackWidget() { return GetPage(TAB_PLAYBACK); }
    QWidget *GetDevicesWidget() { return GetPage(TAB_DEVICES); }
    QWidget *GetUsersWidget() { return GetPage(TAB_USER); }
    QWidget *GetEventWidget() { return GetPage(TAB_EVENT); }
    QWidget *GetTourTaskWidget() { return GetPage(TAB_TOURTASK); }
    QWidget *GetDeviceConfig() { return GetPage(TAB_DEVICECFG); }
    QWidget *GetLogWidget() { return GetPage(TAB_LOG); }
    QWidget *GetEventCfg() { return GetPage(TAB_EVENTCFG); }
    QWidget *GetRecordPlanWidget() { return GetPage(TAB_RECORDPLAN); }
    QWidget *GetEMapEditPage() { return GetPage(TAB_EMAP); }

signals:
    void sig_Creat(int type);

public slots:
    void slot_Creat(int type);

private:
    void Create(int type, int index, QWidget *holder);
    std::atomic<QWidget *> *slotOf(int type, int index);
    const std::atomic<QWidget *> *slotOf(int type, int index) const
    {
        return const_cast<CGuiCenter *>(this)->slotOf(type, index);
    }

    std::atomic<QWidget *> m_pLiveView[LIVE_PAGES];
    std::atomic<QWidget *> m_pPages[KINDS];
    std::atomic<int> m_nNextLive{0};
};
