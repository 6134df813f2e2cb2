// More devices than the live trees make at once, in the main window as the program builds it: an
// alarm output the operator switches on one live page, whose answer the window hands to every page,
// shows on in the second live page when the operator opens the group there, which stayed closed
// while the answer came. A router that keeps what it is given stands in for the logic layer.
#include <QtTest>

#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/TabTypes.h"
#include "model/UserRights.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "video/CLogicBus.h"
#include "widgets/CDeviceTreeWidget.h"

#include <QAbstractButton>
#include <QTreeWidgetItemIterator>

namespace {
// Adapter 3's recorders show their alarm outputs in the tree.
enum { Groups = 40, Others = 1100, Recorder = 10, Home = 100 + Groups / 2 };

// The recorder in group Home among `Groups` groups (ids 100 on), with `Others` devices around it.
bool WriteManyDevices()
{
    QByteArray devices =
        "<Device ID=\"10\" bIp=\"0\" DevName=\"NVR\" Adress=\"127.0.0.1\" Port=\"1\" TotalChannel=\"2\" "
        "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"4\" OrgID=\""
        + QByteArray::number(Home) + "\" />";
    for (int i = 0; i < Others; ++i)
        devices += "<Device ID=\"" + QByteArray::number(1000 + i) + "\" bIp=\"0\" DevName=\"Spare "
            + QByteArray::number(i) + "\" Adress=\"10.1." + QByteArray::number(i / 250) + "."
            + QByteArray::number(i % 250 + 1)
            + "\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"2\" OrgID=\""
            + QByteArray::number(100 + i % Groups) + "\" />";
    if (!WriteDeviceList(devices, 1000 + Others))
        return false;
    QByteArray groups;
    for (int g = 0; g < Groups; ++g)
        groups += "<Org ID=\"" + QByteArray::number(100 + g) + "\" OrgName=\"Block " + QByteArray::number(g)
            + "\" OrgID=\"0\" OrgType=\"0\" />";
    return WriteGroupsUnderRoot(groups);
}

int OutputOn(QTreeWidget *tree, int output)
{
    QTreeWidgetItem *item = FindNode(tree, OrgTreeNode::AlarmOutput, Recorder, output);
    return item ? COrgTreeItem::NodeOf(item)->outputOn : -1;
}

// The operator opens a tree item: a click on it, then the right arrow to the focused tree.
void OpenItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QTRY_COMPARE(QApplication::focusWidget(), tree);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
}

// A live page opened as the operator opens one: a new tab, and its Live View tile.
QTreeWidget *OpenLivePage(FatherTabWidget &window, int index)
{
    window.AddNewTab();
    if (auto *tile = window.currentWidget()->findChild<QAbstractButton *>(QStringLiteral("LiveView")))
        tile->click();
    QWidget *page = CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, index);
    COrganizationswnd *panel = page ? LiveViewPageTree(page) : nullptr;
    return panel && window.currentWidget() == page ? panel->Devicetree() : nullptr;
}
} // namespace

class TestManyDevicesWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(PrepareKeepingWindowProgram());
        QVERIFY(WriteManyDevices());
        LogIn(QStringLiteral("qirnu"));
        // Logged in before the pages are made, with two alarm outputs.
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(Recorder);
        QVERIFY(d);
        {
            DEVICE_INFO::FieldLock fields(*d);
            d->loginHandle = 110;
            d->LoginInfo08 = 2;
        }
        d->Release();
        CDataCenter::GetInstance()->SetDeviceLoginState(Recorder, 2);
    }

    void outputSwitchedOnOnePageShowsInTheClosedGroupOfAnother()
    {
        FatherTabWidget window;
        window.resize(1024, 768);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTreeWidget *one = OpenLivePage(window, 0);
        QWidget *first = window.currentWidget();
        QTreeWidget *two = OpenLivePage(window, 1);
        QWidget *second = window.currentWidget();
        QVERIFY(one && two && one != two);

        window.setCurrentWidget(first);
        QTreeWidgetItem *home = FindNode(one, OrgTreeNode::Group, Home);
        QVERIFY(home);
        QVERIFY(!home->isExpanded());
        QVERIFY(!FindNode(one, OrgTreeNode::Device, Recorder)); // waits for its group
        OpenItem(one, home);
        QTreeWidgetItem *device = FindNode(one, OrgTreeNode::Device, Recorder);
        QVERIFY(device);
        OpenItem(one, device);
        QCOMPARE(OutputOn(one, 1), 0);
        KeepingRouter::Take(-1);
        DoubleClickItem(one, FindNode(one, OrgTreeNode::AlarmOutput, Recorder, 1));
        const QList<Inner_Msg_t> switches = KeepingRouter::Take(MSG_CFG_IO_CONTROL);
        QCOMPARE(switches.size(), 1);
        QCOMPARE(int(CfgIoControl::output(switches[0])), 1);
        QCOMPARE(int(CfgIoControl::on(switches[0])), 1);
        // The device's answer, handed to the dispatcher as the logic layer's pump does.
        Inner_Msg_t reply = switches[0];
        reply.kind = MSG_KIND_REPLY;
        reply.result = 0;
        HandlerOf<CLogicBus>(window)->Dispatch(reply);
        QTRY_COMPARE(OutputOn(one, 1), 1);

        // The second page made none of that group's devices meanwhile; opened now, it shows the
        // output as switched.
        QTreeWidgetItem *waiting = FindNode(two, OrgTreeNode::Group, Home);
        QVERIFY(waiting);
        QVERIFY(!waiting->isExpanded());
        QVERIFY(!FindNode(two, OrgTreeNode::Device, Recorder));
        window.setCurrentWidget(second);
        OpenItem(two, waiting);
        QVERIFY(FindNode(two, OrgTreeNode::Device, Recorder));
        QCOMPARE(OutputOn(two, 1), 1);
        QCOMPARE(OutputOn(two, 0), 0);
    }
};

QTEST_MAIN(TestManyDevicesWiring)
#include "TestManyDevicesWiring.moc"
