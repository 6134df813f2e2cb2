// The live page's device tree in the program as its start builds it, on the device simulator, as
// the operator uses it with the mouse: a talk that carries the microphone to the recorder, a talk
// with the recorder while the camera logs out, a talk not offered where it cannot start, a talk whose
// recorder drops off the network as it starts or while it runs, and a device dragged onto another
// group, followed by every tree.
#include <QAudioDeviceInfo>
#include <QtTest>

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/ProgramFixture.h"
#include "mainwindow/TreeMenu.h"
#include "mainwindow/WindowFixture.h"
#include "pages/events/CEventCfg.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/DevsimTalkHeard.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CVideoWnd.h"
#include "platform/videownd/VideoWndTypes.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CPUandRAM.h"

#include <QAbstractButton>
#include <QDrag>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

using namespace ProgramFixture;

class TestProgramTalkAndDrop : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    CLiveViewWidget *m_page = nullptr;
    COrganizationswnd *m_tree = nullptr;
    QStringList m_lastMenu; // the entries of the last menu that opened

    QTreeWidgetItem *deviceItem(const QString &name) const { return DeviceItem(m_tree, name); }
    int deviceId(const QString &name) const { return COrgTreeItem::NodeOf(deviceItem(name))->id; }
    // The operator's right click on `item` of the live page's tree (null: its empty area) and click
    // on the entry `action` of the menu that opens; the entry's text, empty when there was none.
    QString chooseInMenu(QTreeWidgetItem *item, int action)
    {
        return ChooseInTreeMenu(m_tree->Devicetree(), item, action, &m_lastMenu);
    }
    // The same for the device named `name` while it logs in again and its menu is empty: the
    // operator asks again until the menu offers `action`, and chooses it once.
    QString chooseWhenOffered(const QString &name, int action)
    {
        QString chosen;
        const auto chooseOnce = [&] {
            if (chosen.isEmpty())
                chosen = chooseInMenu(deviceItem(name), action);
            return !chosen.isEmpty();
        };
        return QTest::qWaitFor(chooseOnce, kWait) ? chosen : QString();
    }
    // The operator's drag of `from` onto `to` in the live page's tree: pressed on the item and moved
    // past the drag distance, the tree starts its own drag with its own payload. The offscreen
    // platform ends every drag at once, without a drop: the drop at `to` is handed to the tree as a
    // window system hands it, with the drag's payload and source.
    bool dragOnto(QTreeWidgetItem *from, QTreeWidgetItem *to)
    {
        CDeviceTreeWidget *tree = m_tree->Devicetree();
        QWidget *port = tree->viewport();
        tree->scrollToItem(from);
        const QPoint start = tree->visualItemRect(from).center();
        QTest::mousePress(port, Qt::LeftButton, {}, start);
        const QPoint away = start + QPoint(0, QApplication::startDragDistance() + 1);
        QMouseEvent move(QEvent::MouseMove, away, port->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QDrag *drag = tree->findChild<QDrag *>();
        if (!drag || !drag->mimeData() || drag->source() != tree)
            return false;
        tree->scrollToItem(to);
        tree->dropPayload(drag->mimeData(), drag->source(), tree->visualItemRect(to).center());
        QTest::mouseRelease(port, Qt::LeftButton, {}, away);
        delete drag;
        return true;
    }
    QTreeWidgetItem *groupItem(const QString &name) const { return NodeItem(m_tree, OrgTreeNode::Group, name); }
    // The window of the live page that plays the device's video; -1 when none does.
    int playingWindow(int device) const
    {
        for (int i = 0; i < 75; ++i)
            if (Peek([&] { return LiveRecord(0, i)->m_nDeviceId == device && LiveRecord(0, i)->m_nMode == 1; })
                && !m_page->Grid()->GetHWND(i)->CurrentFrame().isNull())
                return i;
        return -1;
    }
    // A control command for the recorder at the simulator; its answer's text in `text`.
    bool simulator(const char *command, std::string *text = nullptr)
    {
        return devsim::DevsimClient::controlOnce(QByteArray(command).append(" device=yard").constData(), text,
                                                 m_sim.servicePort)
            == 0;
    }
    QString simulatorText(const char *command)
    {
        std::string text;
        return simulator(command, &text) ? QString::fromStdString(text) : QString();
    }

private slots:
    void initTestCase()
    {
        // The resource gauge warns of the machine's load, which a test does not choose: its warning
        // shows the gauge, a popup, which closes a menu the test has open. It stays quiet here.
        CPUandRAM::SetIntervals(3600 * 1000, 1000);
        m_window = Start(m_sim,
                         {Device(QStringLiteral("gate"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
                          Device(QStringLiteral("door"), QStringLiteral("Dorvane"), QStringLiteral("IPC"), 1),
                          Device(QStringLiteral("yard"), QStringLiteral("Ferrund"), QStringLiteral("NVR"), 2)});
        QVERIFY(m_window);
        m_page = qobject_cast<CLiveViewWidget *>(PageOf(*m_window, TAB_LIVEVIEW, QStringLiteral("LiveView")));
        QVERIFY(m_page);
        m_window->setCurrentWidget(m_page);
        m_tree = LiveViewPageTree(m_page);
        QVERIFY(m_tree);
        // Each logged in from its menu.
        for (const char *name : {"gate", "door", "yard"}) {
            QTRY_VERIFY_WITH_TIMEOUT(deviceItem(QLatin1String(name)), kWait);
            QVERIFY2(!chooseInMenu(deviceItem(QLatin1String(name)), CDeviceTreeMenu::Login).isEmpty(),
                     qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        }
        for (const char *name : {"gate", "door", "yard"})
            QTRY_VERIFY_WITH_TIMEOUT(DeviceLoggedIn(deviceId(QLatin1String(name))), kWait);
    }

    void cleanupTestCase() { Finish(m_window); }

    // A talk with the recorder from its menu carries the microphone to it: the recorder hears G.711
    // A-law frames (the codec the menu asks for) whose level is not silence. Stopped from the menu,
    // that talk's frames end: a talk started again is heard on a stream of its own while the stopped
    // one has not grown.
    void talkCarriesTheMicrophoneToTheRecorder()
    {
        const QString startTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, false);
        const QString stopTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, true);
        const int yard = deviceId(QStringLiteral("yard"));
        const auto heard = [&] { return DevsimTalkHeard::of(QStringLiteral("yard"), m_sim.servicePort); };
        const auto told = [&] { return simulatorText("talklog"); };
        DevsimTalkHeard::of(QStringLiteral("yard"), m_sim.servicePort, true);
        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), startTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), yard, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(heard().size() == 1 && heard().last().frames >= 3, qPrintable(told()), kWait);
        const DevsimTalkHeard talking = heard().last();
        QCOMPARE(talking.tag, 14);
        QCOMPARE(talking.length, 480);
        QCOMPARE(talking.bytes, talking.frames * (480 + 8));
        // Without a microphone the play library hears its stand-in's tone; G.711 silence is below 10.
        if (QAudioDeviceInfo::defaultInputDevice().isNull())
            QVERIFY2(talking.level > 1000, qPrintable(QString::number(talking.level)));

        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), stopTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), 0, kWait);
        const DevsimTalkHeard stopped = heard().value(0);
        QCOMPARE(stopped.stream, talking.stream);
        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), startTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), yard, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(heard().size() == 2 && heard().last().frames >= 3, qPrintable(told()), kWait);
        QCOMPARE(heard().first().stream, stopped.stream);
        QCOMPARE(heard().first().frames, stopped.frames);
        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), stopTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), 0, kWait);
    }

    // A talk with the recorder while the camera logs out: the recorder stays the talking one, its
    // menu offers to stop the talk, and the talk stops and starts again from there.
    void talkOutlivesAnotherDevicesLogout()
    {
        CAppContext *context = CAppContext::GetInstance();
        const QString startTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, false);
        const QString stopTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, true);
        const int yard = deviceId(QStringLiteral("yard")), door = deviceId(QStringLiteral("door"));
        QVERIFY2(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk) == startTalk,
                 qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), yard, kWait);
        QCOMPARE(context->m_nTalkDevice, yard);

        QVERIFY2(!chooseInMenu(deviceItem(QStringLiteral("door")), CDeviceTreeMenu::Logout).isEmpty(),
                 qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        QTRY_VERIFY_WITH_TIMEOUT(!DeviceLoggedIn(door), kWait);
        QCOMPARE(TalkingDevice(), yard);
        QCOMPARE(context->m_nTalkDevice, yard);

        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), stopTalk);
        QCOMPARE(context->m_nTalkDevice, 0);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), 0, kWait);
        // Started again: no busy refusal, and nothing to tell.
        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), startTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), yard, kWait);
        QCOMPARE(context->m_nTalkDevice, yard);
        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), stopTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), 0, kWait);
        const QString told = CInitLanguage::GetInstance()->translate(QStringLiteral("Tip.Talk failed to start"));
        QVERIFY2(Toasts().filter(told).isEmpty(), qPrintable(Toasts().join(QLatin1Char('|'))));

        QVERIFY(!chooseInMenu(deviceItem(QStringLiteral("door")), CDeviceTreeMenu::Login).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(DeviceLoggedIn(door), kWait);
    }

    // The Dorvane camera reports a talk channel but gives no talk format, so a talk with it could
    // never start: its menu does not offer one (a talk that fails as it starts is told below).
    void talkWithoutAFormatIsNotOffered()
    {
        QVERIFY(chooseInMenu(deviceItem(QStringLiteral("door")), CDeviceTreeMenu::Talk).isEmpty());
        QVERIFY2(m_lastMenu.contains(CDeviceTreeMenu::Text(CDeviceTreeMenu::Logout, false)),
                 qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        QVERIFY(!m_lastMenu.contains(CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, false)));
        QCOMPARE(CAppContext::GetInstance()->m_nTalkDevice, 0);
    }

    // The recorder drops off the network while the talk module opens its talk there (the recorder
    // holds the open until then): the talk does not start and the operator is told so; the recorder
    // back, a talk with it starts.
    void talkStartingAsItsDeviceDropsSaysSo()
    {
        CAppContext *context = CAppContext::GetInstance();
        const QString startTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, false);
        const QString stopTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, true);
        const int yard = deviceId(QStringLiteral("yard"));
        QCOMPARE(simulatorText("talkhold state=1"), QStringLiteral("held=0"));
        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), startTalk);
        QTRY_COMPARE_WITH_TIMEOUT(simulatorText("talkhold state=1"), QStringLiteral("held=1"), kWait);
        QVERIFY(simulator("offline") && simulator("disconnect"));
        const QString told = CInitLanguage::GetInstance()->translate(QStringLiteral("Tip.Talk failed to start"));
        QTRY_VERIFY2_WITH_TIMEOUT(!Toasts().filter(told).filter(QStringLiteral("[yard]")).isEmpty(),
                                  qPrintable(Toasts().join(QLatin1Char('|'))), kWait);
        QCOMPARE(context->m_nTalkDevice, 0);
        QCOMPARE(TalkingDevice(), 0);

        QVERIFY(simulator("talkhold state=0") && simulator("online"));
        QTRY_VERIFY_WITH_TIMEOUT(DeviceLoggedIn(yard), kWait);
        QCOMPARE(chooseWhenOffered(QStringLiteral("yard"), CDeviceTreeMenu::Talk), startTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), yard, kWait);
        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), stopTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), 0, kWait);
    }

    // The operator talks with the recorder and the recorder drops off the network: the talk ends
    // with it, the operator is told, and without a click on StopTalk live sound plays again and,
    // the recorder back, its menu offers to start a talk.
    void talkEndsWhenItsDeviceDrops()
    {
        CAppContext *context = CAppContext::GetInstance();
        const QString startTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, false);
        const QString stopTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, true);
        const int yard = deviceId(QStringLiteral("yard")), gate = deviceId(QStringLiteral("gate"));
        // The camera plays in a window of the live page, whose sound button the operator clicks.
        DoubleClickItem(m_tree->Devicetree(), deviceItem(QStringLiteral("gate")));
        int window = -1;
        QTRY_VERIFY_WITH_TIMEOUT((window = playingWindow(gate)) >= 0, kWait);
        CVideoWnd *grid = m_page->Grid();
        const auto clickSound = [&] {
            FrameWindow *frame = grid->GetHWND(window);
            QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center()); // the window active
            auto *sound =
                frame->parentWidget()->findChild<QAbstractButton *>(QStringLiteral("wndBtn_%1").arg(int(Btn_Sound)));
            if (!sound || !QTest::qWaitFor([&] { return sound->isVisible(); }, kWait))
                return -1;
            QTest::mouseClick(sound, Qt::LeftButton, {}, sound->rect().center());
            return grid->GetWndBtnState(window, Btn_Sound);
        };

        QCOMPARE(chooseInMenu(deviceItem(QStringLiteral("yard")), CDeviceTreeMenu::Talk), startTalk);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), yard, kWait);
        QCOMPARE(clickSound(), 0); // refused while the talk runs

        QVERIFY(simulator("offline") && simulator("disconnect"));
        QTRY_VERIFY_WITH_TIMEOUT(!DeviceLoggedIn(yard), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(context->m_nTalkDevice, 0, kWait);
        const QString told =
            CInitLanguage::GetInstance()->translate(QStringLiteral("Tip.Talk ended as the device went offline"));
        QTRY_VERIFY2_WITH_TIMEOUT(!Toasts().filter(told).isEmpty(), qPrintable(Toasts().join(QLatin1Char('|'))), kWait);
        QVERIFY(Toasts().filter(told).first().contains(QStringLiteral("[yard]")));
        QCOMPARE(clickSound(), 1);
        QVERIFY(Peek([&] { return LiveRecord(0, window)->m_bSound; }));
        QCOMPARE(clickSound(), 0);

        QVERIFY(simulator("online"));
        QTRY_VERIFY_WITH_TIMEOUT(DeviceLoggedIn(yard), kWait);
        // While the recorder logs in again its menu is empty: the operator asks until it shows.
        const auto talkEntries = [&] {
            chooseInMenu(deviceItem(QStringLiteral("yard")), -1);
            return m_lastMenu.filter(startTalk) + m_lastMenu.filter(stopTalk);
        };
        QTRY_COMPARE_WITH_TIMEOUT(talkEntries(), QStringList{startTalk}, kWait);
        CRealPlayHandle::GetInstance()->CloseWindow(window, CRealPlayHandle::KIND_LIVE);
    }

    // A device dragged onto another group of the live page's tree moves there in every tree: the
    // trees of logged-in devices (Event CFG) and the playback page's trees. Logged out it leaves the
    // trees of logged-in devices; logged in again it is listed there once, under its new group.
    void draggedDeviceMovesInEveryTree()
    {
        {
            CDialogSeam::Scope seam;
            CDialogSeam::answerWith([](QDialog *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("lineGroudName"))->setText(QStringLiteral("Yard"));
                dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                return dialog->result();
            });
            QVERIFY2(chooseInMenu(nullptr, CDeviceTreeMenu::AddGroup)
                         == CDeviceTreeMenu::Text(CDeviceTreeMenu::AddGroup, false),
                     qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        }
        QVERIFY(groupItem(QStringLiteral("Yard")));
        m_window->slot_TabOpen(TAB_EVENTCFG);
        auto *events = qobject_cast<CEventCfg *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENTCFG));
        QVERIFY(events);
        QWidget *playback = PageOf(*m_window, TAB_PLAYBACK, QStringLiteral("Playback"));
        QVERIFY(playback);
        m_window->setCurrentWidget(m_page);
        const int gate = deviceId(QStringLiteral("gate"));
        // The group each tree shows the device under, one entry per item of the device.
        const auto groupsOf = [&] {
            QStringList groups;
            for (CLoginDeviceTree *tree : {events->SourceTree(), events->ChannelTree()})
                for (QTreeWidgetItemIterator it(tree->Tree()); *it; ++it)
                    if ((*it)->data(0, CLoginDeviceTree::ROLE_KIND).toInt() == CLoginDeviceTree::KIND_DEVICE
                        && (*it)->data(0, CLoginDeviceTree::ROLE_ID).toInt() == gate)
                        groups << QStringLiteral("login: ") + (*it)->parent()->text(0);
            for (QTreeWidget *tree : playback->findChildren<QTreeWidget *>())
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Device
                        && (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt() == gate)
                        groups << QStringLiteral("playback: ") + (*it)->parent()->text(0);
            groups.sort();
            return groups;
        };
        const QStringList before = groupsOf();
        QCOMPARE(before.filter(QStringLiteral("login: ")).size(), 2);
        QVERIFY(!before.filter(QStringLiteral("playback: ")).isEmpty());
        QVERIFY(!before.filter(QStringLiteral("Yard")).size());

        QVERIFY(dragOnto(deviceItem(QStringLiteral("gate")), groupItem(QStringLiteral("Yard"))));
        QCOMPARE(deviceItem(QStringLiteral("gate"))->parent()->text(0), QStringLiteral("Yard"));
        QStringList moved = before;
        for (QString &group : moved)
            group = group.left(group.indexOf(QLatin1Char(' ')) + 1) + QStringLiteral("Yard");
        QCOMPARE(groupsOf(), moved);

        QVERIFY2(!chooseWhenOffered(QStringLiteral("gate"), CDeviceTreeMenu::Logout).isEmpty(),
                 qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        QTRY_VERIFY_WITH_TIMEOUT(groupsOf().filter(QStringLiteral("login: ")).isEmpty(), kWait);
        QVERIFY(!chooseInMenu(deviceItem(QStringLiteral("gate")), CDeviceTreeMenu::Login).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(groupsOf(), moved, kWait);
    }
};

QTEST_MAIN(TestProgramTalkAndDrop)
#include "TestProgramTalkAndDrop.moc"
