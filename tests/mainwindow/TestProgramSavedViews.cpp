// Saved views in the program as main() builds it, on the device simulator: the operator fills a
// live page of 16 windows from two recorders, makes a view group from the View tab, saves the page
// with the "save view" window button, and opens the view by double-click on a second live page,
// where each channel plays in its window again. With KORVEL_SHOTS naming a folder (run under a
// display), the window is saved there as "saved_view_<skin>.png"; KORVEL_SKIN picks the skin.
#include <QtTest>

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DemoInstallation.h"
#include "model/XMLViewInfo.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace {
// The timeout, in milliseconds, of every wait on the simulator: logins, channel lists, first
// frames and closed windows.
const int kWait = 90000;
// Each of the two simulated recorders has this many channels, so the two together fill the 16
// windows of the first page exactly.
const int kChannels = 8;

// The name dialog's answer: the name typed, then the button of that object name.
CDialogSeam::Answer Type(const QString &line, const QString &text, const QString &button)
{
    // Captured by value, so the three names outlive the call; the dialog's result is read after
    // the button's click has run.
    return [=](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(line)->setText(text);
        dialog->findChild<QPushButton *>(button)->click();
        return dialog->result();
    };
}
} // namespace

// QtTest runs the private slots in the order declared, and each builds on the last: the first
// fills m_channels, the second makes the group the save picks, the third saves the view the fourth
// opens.
class TestProgramSavedViews : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    // The first live page and its organisation tree, both set once by initTestCase.
    CLiveViewWidget *m_page = nullptr;
    COrganizationswnd *m_tree = nullptr;
    // (device, channel) of window i of the saved page.
    QList<QPair<int, int>> m_channels;

    // Walks every item of the device tree and returns the first device node whose first column
    // shows that name, or null. It is called afresh after a double-click because the device's
    // channel children appear later.
    QTreeWidgetItem *deviceItem(const QString &name) const
    {
        for (QTreeWidgetItemIterator it(m_tree->Devicetree()); *it; ++it) {
            const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
            if (node && node->nodeType == OrgTreeNode::Device && (*it)->text(0) == name)
                return *it;
        }
        return nullptr;
    }
    // The application's record of window `window` on live page `page`; it holds the device id,
    // channel and play state the checks compare.
    static CPlayWndInfo *record(int page, int window)
    {
        return CAppContext::GetInstance()->GetPreviewWnd(page, window);
    }
    // A window counts as playing once its grid cell holds a non-null current frame.
    static bool showsVideo(CLiveViewWidget *page, int window)
    {
        return !page->Grid()->GetHWND(window)->CurrentFrame().isNull();
    }
    static CViewTreeWidget *viewTree(CLiveViewWidget *page) { return page->findChild<CViewTreeWidget *>(); }
    // The search is exact and recursive, so a view nested under its group is found; the first
    // match wins.
    static QTreeWidgetItem *viewItem(CLiveViewWidget *page, const QString &name)
    {
        const auto found = viewTree(page)->treeWidget()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Scans windows 0 to 74 of the page and gathers the (device, channel) of each with play state
    // 1 before any is closed, so the scan reads the records as they stood. It then waits until no
    // preview window stays open for any gathered channel.
    void closeAll(int page)
    {
        QList<QPair<int, int>> open;
        for (int i = 0; i < 75; ++i)
            if (record(page, i)->m_nPlayState == 1)
                open << qMakePair(record(page, i)->m_nDeviceId, record(page, i)->m_nChannel);
        for (const auto &channel : open)
            CRealPlayHandle::GetInstance()->CloseChannelWindows(channel.first, channel.second);
        for (const auto &channel : open)
            QTRY_VERIFY_WITH_TIMEOUT(!CAppContext::GetInstance()->FindOpenPreviewWnd(channel.first, channel.second),
                                     kWait);
    }

private slots:
    void initTestCase()
    {
        // Both recorders share these attributes and differ only by name; the 176 by 144 frames
        // keep decoding light.
        const QByteArray recorder = "family=\"Ferrund\" kind=\"NVR\" channels=\"" + QByteArray::number(kChannels)
            + "\" user=\"admin\" password=\"admin\" width=\"176\" height=\"144\"";
        QVERIFY(
            m_sim.start({QStringLiteral("name=\"hall\" ") + recorder, QStringLiteral("name=\"yard\" ") + recorder}));
        // Skin 2 only when KORVEL_SKIN is exactly 2; any other or missing value gives skin 1.
        const int skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml")), skin));
        QVERIFY(StartDemoProgram());
        m_window = std::make_unique<FatherTabWidget>();
        m_window->setWindowTitle(QStringLiteral("Korvel VMS"));
        m_window->resize(1280, 900);
        m_window->AddNewTab();
        m_window->show();
        // The LiveView tile of the first tab's start page turns that tab into a live page, which
        // becomes the current widget.
        m_window->widget(0)->findChild<QAbstractButton *>(QStringLiteral("LiveView"))->click();
        m_page = qobject_cast<CLiveViewWidget *>(m_window->currentWidget());
        QVERIFY(m_page);
        m_tree = LiveViewPageTree(m_page);
        QVERIFY(m_tree);
    }

    void cleanupTestCase()
    {
        // initTestCase may have failed before the window existed.
        if (!m_window)
            return;
        // The shot is taken before closeAll, so it shows the windows still playing.
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString path =
                shots + QStringLiteral("/saved_view_%1.png").arg(qEnvironmentVariable("KORVEL_SKIN", "1"));
            qInfo("%s %s", m_window->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }
        closeAll(0);
        closeAll(1);
        m_window->on_closeBtn_clicked(false, false);
        m_window.reset();
    }

    // The page is split into 16 windows first. Each device is double-clicked until its 8 channels
    // are listed. With window 0 active, each channel double-click plays in the active window and
    // moves it on by one, which the wait at the loop's top checks: hall's channels land in windows
    // 0 to 7, yard's in 8 to 15, and m_channels keeps that order.
    void sixteenChannelsFillTheFirstPage()
    {
        m_page->setPageNum(16);
        for (const QString &name : {QStringLiteral("hall"), QStringLiteral("yard")}) {
            QTreeWidgetItem *device = deviceItem(name);
            QVERIFY2(device, qPrintable(name));
            DoubleClickItem(m_tree->Devicetree(), device);
            QTRY_COMPARE_WITH_TIMEOUT(deviceItem(name)->childCount(), kChannels, kWait);
        }
        m_window->setActiceWnd(0);
        QTRY_COMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], 0);
        int window = 0;
        for (const QString &name : {QStringLiteral("hall"), QStringLiteral("yard")}) {
            for (int channel = 0; channel < kChannels; ++channel, ++window) {
                QTRY_COMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], window);
                DoubleClickItem(m_tree->Devicetree(), deviceItem(name)->child(channel));
                QTRY_VERIFY_WITH_TIMEOUT(showsVideo(m_page, window), kWait);
                m_channels << qMakePair(COrgTreeItem::NodeOf(deviceItem(name))->id, channel);
            }
        }
        QCOMPARE(m_page->ViewWindows().size(), 16);
    }

    void aViewGroupIsMadeFromTheViewTab()
    {
        // The View button shows the views tree on the page.
        m_page->findChild<QPushButton *>(QStringLiteral("btnView"))->click();
        CViewTreeWidget *views = viewTree(m_page);
        QVERIFY(views && views->isVisible());
        const int groupsBefore = views->treeWidget()->topLevelItemCount();
        CDialogSeam::Scope seam;
        // The group name mixes an accented letter, angle brackets and an ampersand, all of which
        // must come back unchanged from the store and the tree.
        CDialogSeam::answerWith(
            Type(QStringLiteral("lineGroudName"), QStringLiteral("Bâtiment <B> & co"), QStringLiteral("btnOk")));
        // With no item under the menu, it offers a single action, which makes a group and opens
        // the name dialog.
        QScopedPointer<QMenu> menu(views->BuildMenu(QModelIndex()));
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        // Every views tree follows the main window's reload.
        QCOMPARE(views->treeWidget()->topLevelItemCount(), groupsBefore + 1);
        QVERIFY(!views->treeWidget()->findItems(QStringLiteral("Bâtiment <B> & co"), Qt::MatchExactly).isEmpty());
    }

    void theSaveViewButtonStoresThePage()
    {
        CDialogSeam::Scope seam;
        // The save dialog picks the group made before and names the view with an en dash in it.
        CDialogSeam::answerWith([](QDialog *dialog) {
            auto *groups = dialog->findChild<QComboBox *>(QStringLiteral("cmbGroup"));
            groups->setCurrentIndex(groups->findText(QStringLiteral("Bâtiment <B> & co")));
            dialog->findChild<QLineEdit *>(QStringLiteral("lineName"))->setText(QStringLiteral("Nuit – 16"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return dialog->result();
        });
        // The window button of the grid's tool strip.
        auto *save = m_page->Grid()->findChild<QAbstractButton *>(QStringLiteral("stripBtn_10"));
        QVERIFY(save);
        save->click();
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QVERIFY(XMLViewInfo::ViewNameExists(QStringLiteral("Nuit – 16")));
        QVERIFY(viewItem(m_page, QStringLiteral("Nuit – 16")));
    }

    // Page 0's video is closed first, so every window that plays afterwards belongs to the second
    // page.
    void theViewOpensOnAnotherPageWithEveryChannelPlaying()
    {
        // Tomorrow: the first page's video is closed, a second live page shows the view.
        closeAll(0);
        m_window->slot_TabOpen(TAB_LIVEVIEW, 1);
        auto *second = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 1));
        QVERIFY(second);
        QCOMPARE(m_window->currentWidget(), second);
        second->findChild<QPushButton *>(QStringLiteral("btnView"))->click();
        QTreeWidgetItem *view = viewItem(second, QStringLiteral("Nuit – 16"));
        QVERIFY(view);
        // The second page is set to 4 windows, so the 16 live windows counted next come from the
        // view's own layout.
        second->setPageNum(4);
        DoubleClickItem(viewTree(second)->treeWidget(), view);
        QCOMPARE(CAppContext::GetInstance()->m_nLiveWndCount, 16);
        // Window i of page 1 must play the very (device, channel) that window i of page 0 held
        // when saved, and every window of page 0 must stay stopped.
        for (int i = 0; i < 16; ++i) {
            QTRY_VERIFY2_WITH_TIMEOUT(showsVideo(second, i), qPrintable(QString::number(i)), kWait);
            QCOMPARE(qMakePair(record(1, i)->m_nDeviceId, record(1, i)->m_nChannel), m_channels[i]);
        }
        for (int i = 0; i < 16; ++i)
            QCOMPARE(record(0, i)->m_nPlayState, 0);
    }
};

QTEST_MAIN(TestProgramSavedViews)
#include "TestProgramSavedViews.moc"
