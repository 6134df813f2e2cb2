// The pages and preview of the last run: saved when the application quits, restored at start.
#include "mainwindow/FatherTabWidget.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/StoreDamageReport.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CMainWindowTitle.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/CTabRules.h"
#include "mainwindow/ChildTabWidget.h"
#include "mainwindow/SaveTroubleText.h"
#include "model/CDataCenter.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"
#include "pages/liveview/CLiveViewRules.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CLiveWindowRestore.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CPUandRAM.h"
#include "widgets/InformationBox.h"

#include <QFileInfo>
#include <QTabBar>
#include <cstring>
#include <tinyxml.h>

namespace {

// One name for writer and reader: the data folder's file names are case-sensitive here.
const char *const kLastPageFile = "/LastPage.xml";
const char *const kPreviewFile = "/preview.xml";
enum { MAIN_WINDOW_NO = -1 };

QString DataFile(const char *name)
{
    return CAppContext::GetInstance()->m_strDataDir + QLatin1String(name);
}

// The root of a window-state file of the last run, read as the stores read theirs; null unless the
// file was read whole and is ours. What cannot be used is kept aside and told at start, since the
// end of this run writes the file anew. A folder (or pipe) in the file's place would refuse that
// write at every end: it is moved aside whole under the name that is told, and the file's place is
// free for the pages of this run.
const TiXmlElement *ReadStateFile(const char *name, const char *rootName, TiXmlDocument *doc)
{
    const QString path = DataFile(name);
    const QFileInfo found(path);
    if (found.exists() && !found.isFile()) {
        StoreDamageReport::Note(path, StoreDamageReport::MoveAside(path, QStringLiteral(".damaged")));
        return nullptr;
    }
    if (XmlDocumentFile::Load(path, doc) != XmlDocumentFile::LOADED)
        return nullptr;
    const TiXmlElement *root = doc->RootElement();
    if (root && std::strcmp(root->Value(), rootName) == 0)
        return root;
    XmlFileReader::KeepAside(path);
    return nullptr;
}

void AddDeclaration(TiXmlDocument &doc)
{
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
}

// A decimal attribute; `fallback` when it is missing or not a number.
int IntAttribute(const TiXmlElement *element, const char *name, int fallback = 0)
{
    const char *text = element->Attribute(name);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = QString::fromUtf8(text).toInt(&ok);
    return ok ? value : fallback;
}

QString TextAttribute(const TiXmlElement *element, const char *name)
{
    const char *text = element->Attribute(name);
    return text ? QString::fromUtf8(text) : QString();
}

void WritePage(TiXmlElement *root, int no, const CTabWindowBase *window)
{
    auto *page = new TiXmlElement("Page");
    page->SetAttribute("No", no);
    page->SetAttribute("Current", window->currentIndex());
    page->SetAttribute("X", window->x());
    page->SetAttribute("Y", window->y());
    for (int i = 0; i < window->count(); ++i) {
        auto *tab = new TiXmlElement("Tab");
        tab->SetAttribute("tabType", CTabPages::TypeOfTitle(window->PageName(i)));
        page->LinkEndChild(tab);
    }
    root->LinkEndChild(page);
}

// Adds the saved tabs to a window; the index of the saved current tab among those restored.
int RestoreTabs(CTabWindowBase *window, const TiXmlElement *page)
{
    int current = IntAttribute(page, "Current");
    int restored = 0;
    for (const TiXmlElement *tab = page->FirstChildElement("Tab"); tab; tab = tab->NextSiblingElement("Tab")) {
        const int before = window->count();
        // A kind outside the enumeration (a missing or damaged attribute) is no page at all.
        const int type = IntAttribute(tab, "tabType", -1);
        if (type >= TAB_NEWTAB && type <= TAB_RECORDPLAN)
            window->AddTabByType(static_cast<tab_type>(type));
        // Counted by the tabs really added: a kind that is not restored, or a fifth live page,
        // adds none, and the current tab keeps pointing at the same page.
        if (window->count() > before)
            ++restored;
        else if (current >= restored)
            --current;
    }
    return qBound(0, current, qMax(0, window->count() - 1));
}

} // namespace

void FatherTabWidget::SavePreview()
{
    // Each file the end cannot write is told: the windows have closed, so no toast would be seen, but
    // a box still shows while the program quits.
    QStringList lost;
    // The list is saved whole, the cloud accounts' devices included, so that they keep their ids.
    // A list that could not be read whole is not written before the operator has been told where
    // its copy is (the store holds such saves back).
    const int devices = CDataCenter::GetInstance()->SaveDeviceXml();
    if (devices == XMLDeviceInfo::FILE_ERROR || devices == XMLDeviceInfo::TOO_LARGE)
        lost << SaveTroubleText::LostAtClose(CDataCenter::GetInstance()->DataFilePath());
    if (!SaveLastPages())
        lost << SaveTroubleText::PagesLostAtClose(DataFile(kLastPageFile));
    if (!SaveLiveWindows())
        lost << SaveTroubleText::WindowsLostAtClose(DataFile(kPreviewFile));
    if (lost.isEmpty())
        return;
    const QString text = lost.join(QLatin1Char('\n'));
    qWarning("%s", qUtf8Printable(text));
    InformationBox::Show(text);
}

bool FatherTabWidget::SaveLastPages()
{
    if (CAppContext::GetInstance()->m_nInitMode != 2)
        return true;
    TiXmlDocument doc;
    AddDeclaration(doc);
    auto *root = new TiXmlElement("LastPage");
    WritePage(root, MAIN_WINDOW_NO, this);
    if (CTabFamily *family = m_pTabFamily.get()) {
        for (int i = 0; i < family->DetachedCount(); ++i)
            if (family->Detached(i)->count() > 0)
                WritePage(root, i, family->Detached(i));
    }
    doc.LinkEndChild(root);
    // In one step: a crash at the end leaves the pages of the run before, never half a file.
    return XmlFileWriter::Write(DataFile(kLastPageFile), XmlFileWriter::Render(doc));
}

bool FatherTabWidget::SaveLiveWindows()
{
    CAppContext *context = CAppContext::GetInstance();
    // A machine over its limits at the end: the preview of an earlier run is kept.
    const CPUandRAM *gauge = m_pTitle->ResourceGauge();
    if (gauge && (gauge->m_nMemoryHigh != 0 || gauge->m_nCpuHigh != 0))
        return true;
    if (!context->m_bRecoverPreview)
        return true;

    auto *page0 = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
    int a = 0;
    int b = 0;
    if (page0)
        page0->Grid()->GetPageNo(a, b);
    TiXmlDocument doc;
    AddDeclaration(doc);
    auto *root = new TiXmlElement("preview");
    auto *monitor = new TiXmlElement("monitor");
    monitor->SetAttribute("ScreenNumber", 10 * a + qBound(0, b, 9));
    const bool tour = context->m_nTourRunning == 1 && context->m_nTourPlanId != -1;
    monitor->SetAttribute("bProj", tour ? 1 : 0);
    monitor->SetAttribute("ProjName", tour ? QByteArray::number(context->m_nTourPlanId).constData() : "");
    const int count = qMin(context->m_nLiveWndCount, int(CLiveViewRules::PAGE_WINDOWS));
    for (int i = 0; i < count; ++i) {
        const CPlayWndInfo *wnd = context->GetPreviewWnd(0, i);
        // Windows filled by a tour or an alarm are not the operator's.
        if (!wnd || wnd->m_nWndKind != 1)
            continue;
        auto *element = new TiXmlElement("Wnd");
        element->SetAttribute("WndNo", i);
        element->SetAttribute("RealPlayType", wnd->m_nStreamType);
        element->SetAttribute("DevID", QByteArray::number(uint(wnd->m_nDeviceId)).constData());
        element->SetAttribute("ChannelNo", wnd->m_nChannel);
        element->SetAttribute("PlayStatus", wnd->m_nMode);
        element->SetAttribute("ShowType", 0);
        element->SetAttribute("NerverFocus", QByteArray::number(uint(wnd->m_nOpenParam)).constData());
        monitor->LinkEndChild(element);
    }
    root->LinkEndChild(monitor);
    doc.LinkEndChild(root);
    return XmlFileWriter::Write(DataFile(kPreviewFile), XmlFileWriter::Render(doc));
}

void FatherTabWidget::RestoreLastPage()
{
    CAppContext *context = CAppContext::GetInstance();
    if (context->m_nInitMode == 0) {
        AddNewTab();
    } else if (context->m_nInitMode == 1) {
        AddNewTab();
        AddTabByType(TAB_LIVEVIEW);
    } else {
        RestorePages();
    }
    if (context->m_bRecoverPreview)
        RestorePreview();
    LoginAllDevices();
}

void FatherTabWidget::RestorePages()
{
    TiXmlDocument doc;
    const TiXmlElement *root = ReadStateFile(kLastPageFile, "LastPage", &doc);
    // A missing or damaged file opens the start page.
    if (!root) {
        AddNewTab();
        return;
    }
    CTabFamily *family = m_pTabFamily.get();
    for (const TiXmlElement *page = root->FirstChildElement("Page"); page; page = page->NextSiblingElement("Page")) {
        const int no = IntAttribute(page, "No", CTabRules::DETACHED_WINDOWS);
        const QPoint at(IntAttribute(page, "X"), IntAttribute(page, "Y"));
        if (no == MAIN_WINDOW_NO) {
            const int current = RestoreTabs(this, page);
            if (count() == 0)
                AddNewTab();
            else
                setCurrentIndex(current);
            move(at);
            continue;
        }
        // Window numbers outside the 17 detached windows are not ours.
        ChildTabWidget *window = family && no >= 0 && no < family->DetachedCount() ? family->Detached(no) : nullptr;
        if (!window)
            continue;
        const int current = RestoreTabs(window, page);
        if (window->count() == 0)
            continue;
        window->setCurrentIndex(current);
        window->setGeometry(at.x(), at.y(), 1024, 768);
        window->UpdateTabLayout();
        window->show();
    }
    if (count() == 0)
        AddNewTab();
    UpdateTabLayout();
}

void FatherTabWidget::RestorePreview()
{
    CAppContext *context = CAppContext::GetInstance();
    auto *page0 = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
    TiXmlDocument doc;
    const TiXmlElement *root = ReadStateFile(kPreviewFile, "preview", &doc);
    const TiXmlElement *monitor = root ? root->FirstChildElement("monitor") : nullptr;
    if (!monitor || !monitor->Attribute("ScreenNumber"))
        return;
    const int n = IntAttribute(monitor, "ScreenNumber", -1);
    const QString tourId = TextAttribute(monitor, "ProjName");
    const bool restartTour = IntAttribute(monitor, "bProj") != 0 && !tourId.isEmpty();
    if (n >= 0)
        emit sig_changePageNo(n / 10, n % 10);

    QList<ViewWndRecord> windows;
    for (const TiXmlElement *w = monitor->FirstChildElement(); w; w = w->NextSiblingElement()) {
        ViewWndRecord record;
        record.WndNo = TextAttribute(w, "WndNo");
        record.RealPlayType = TextAttribute(w, "RealPlayType");
        record.DevID = TextAttribute(w, "DevID");
        record.ChannelNo = TextAttribute(w, "ChannelNo");
        record.PlayStatus = TextAttribute(w, "PlayStatus");
        record.ShowType = TextAttribute(w, "ShowType");
        record.NerverFocus = TextAttribute(w, "NerverFocus");
        windows << record;
    }
    const QString message = CInitLanguage::GetInstance()->translate(QStringLiteral("Main.Connecting device now"));
    if (CLiveWindowRestore::Restore(0, windows, context->m_nLiveWndCount, message))
        startReconnectTimer();
    if (restartTour && page0)
        RestartSavedTour(page0, tourId);
}

void FatherTabWidget::RestartSavedTour(CLiveViewWidget *page0, const QString &tourId)
{
    bool ok = false;
    const int id = tourId.toInt(&ok);
    if (!ok)
        return;
    XMLMonitorScheme *scheme = CDataCenter::GetInstance()->GetMonitorScheme();
    for (XMLPlan *plan = scheme->GetFirstPlan(); plan; plan = scheme->GetNextPlan()) {
        if (plan->GetId() == id) {
            // The tour runner lives on the live page; it starts the plan once tours run there.
            page0->StartTourPlan(id);
            return;
        }
    }
}
