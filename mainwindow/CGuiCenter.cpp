#include "mainwindow/CGuiCenter.h"

#include <QThread>
#include <QWidget>
#include <QtDebug>
#include <map>
#include <mutex>

namespace {
std::mutex g_factoryMutex;
std::map<int, CGuiCenter::HeldPageFactory> &factories()
{
    static std::map<int, CGuiCenter::HeldPageFactory> table;
    return table;
}

CGuiCenter::HeldPageFactory factoryOf(int type)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    auto it = factories().find(type);
    return it == factories().end() ? CGuiCenter::HeldPageFactory() : it->second;
}

CGuiCenter *g_guiCenter = nullptr;
} // namespace

CGuiCenter *CGuiCenter::GetInstance()
{
    if (!g_guiCenter)
        g_guiCenter = new CGuiCenter;
    return g_guiCenter;
}

void CGuiCenter::RegisterFactory(tab_type type, PageFactory factory)
{
    HeldPageFactory held;
    if (factory)
        held = [made = std::move(factory)](int index, QWidget *) { return made(index); };
    RegisterHeldFactory(type, std::move(held));
}

void CGuiCenter::RegisterHeldFactory(tab_type type, HeldPageFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    factories()[type] = std::move(factory);
}

bool CGuiCenter::HasFactory(tab_type type)
{
    return bool(factoryOf(type));
}

CGuiCenter::CGuiCenter(QObject *parent) : QObject(parent)
{
    for (auto &page : m_pLiveView)
        page = nullptr;
    for (auto &page : m_pPages)
        page = nullptr;
    connect(this, &CGuiCenter::sig_Creat, this, &CGuiCenter::slot_Creat);
    // The event page collects alarms before any tab shows it.
    GetEventWidget();
}

CGuiCenter::~CGuiCenter() = default;

std::atomic<QWidget *> *CGuiCenter::slotOf(int type, int index)
{
    if (type == TAB_LIVEVIEW)
        return index >= 0 && index < LIVE_PAGES ? &m_pLiveView[index] : nullptr;
    if (type == TAB_NEWTAB || type < 0 || type >= KINDS)
        return nullptr; // start pages belong to their windows
    return &m_pPages[type];
}

QWidget *CGuiCenter::PeekPage(tab_type type, int index) const
{
    const std::atomic<QWidget *> *slot = slotOf(type, index);
    return slot ? slot->load() : nullptr;
}

QWidget *CGuiCenter::GetLiveViewWidget(int index)
{
    return GetPage(TAB_LIVEVIEW, index);
}

QWidget *CGuiCenter::GetPage(tab_type type, int index, QWidget *holder)
{
    std::atomic<QWidget *> *slot = slotOf(type, index);
    if (!slot)
        return nullptr; // no such page: a live index outside 0..3 among them
    if (!slot->load()) {
        if (!HasFactory(type))
            return nullptr; // its page is not part of the program yet
        if (QThread::currentThread() == thread()) {
            Create(type, index, holder);
        } else {
            if (type == TAB_LIVEVIEW)
                m_nNextLive = index;
            // Queued: the page is made later in the GUI thread.
            emit sig_Creat(type);
        }
    }
    QWidget *page = slot->load();
    if (!page)
        qDebug("error");
    return page;
}

void CGuiCenter::slot_Creat(int type)
{
    Create(type, type == TAB_LIVEVIEW ? m_nNextLive.load() : 0, nullptr);
}

void CGuiCenter::Create(int type, int index, QWidget *holder)
{
    std::atomic<QWidget *> *slot = slotOf(type, index);
    const HeldPageFactory factory = factoryOf(type);
    // A queued request may find the page made meanwhile by a request of the GUI thread.
    if (!slot || !factory || slot->load())
        return;
    QWidget *page = factory(index, holder);
    if (!page)
        return;
    // The page goes with the window that shows it; a later request makes it anew.
    connect(page, &QObject::destroyed, this, [slot, page] {
        QWidget *expected = page;
        slot->compare_exchange_strong(expected, nullptr);
    });
    slot->store(page);
}
