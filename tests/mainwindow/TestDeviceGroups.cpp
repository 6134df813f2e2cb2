// The device tree's group commands in the main window as the program builds it: a group added,
// refused when its name exists, renamed, a device and a group moved by a drop inside the tree, and a
// group deleted with its devices; every change shows in the trees of two live pages and in
// "data.xml". A router that keeps what it is given stands in for the logic layer.
#include <QtTest>

#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <tinyxml.h>

namespace {
enum { Recorder = 10, Camera = 11, Twin = 12 };

QByteArray DataXml()
{
    QFile file(WindowDataDir() + QStringLiteral("/data.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Walk(const TiXmlElement *e, QMap<QString, QString> *out)
{
    for (; e; e = e->NextSiblingElement()) {
        const QString name = QString::fromUtf8(e->Value());
        if (name == QLatin1String("Org")) {
            out->insert(QStringLiteral("group %1").arg(QString::fromUtf8(e->Attribute("OrgName"))),
                        QStringLiteral("%1 in %2")
                            .arg(QString::fromUtf8(e->Attribute("ID")), QString::fromUtf8(e->Attribute("OrgID"))));
            Walk(e->FirstChildElement(), out);
        } else if (name == QLatin1String("Device")) {
            out->insert(QStringLiteral("device %1").arg(QString::fromUtf8(e->Attribute("DevName"))),
                        QStringLiteral("in %1").arg(QString::fromUtf8(e->Attribute("OrgID"))));
        } else {
            Walk(e->FirstChildElement(), out);
        }
    }
}

// What "data.xml" holds: "group <name>" -> "<id> in <parent>", "device <name>" -> "in <group>"
// (the parent and group ids as the file's OrgID attributes name them).
QMap<QString, QString> Stored()
{
    TiXmlDocument doc;
    const QByteArray text = DataXml();
    doc.Parse(text.constData(), nullptr, TIXML_ENCODING_UTF8);
    QMap<QString, QString> out;
    Walk(doc.FirstChildElement(), &out);
    return out;
}

QTreeWidgetItem *Find(QTreeWidget *tree, int nodeType, int id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
        if (node && node->nodeType == nodeType && node->id == id)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *FindGroup(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
        if (node && node->nodeType == OrgTreeNode::Group && (*it)->text(0) == name)
            return *it;
    }
    return nullptr;
}

int IdOf(QTreeWidgetItem *item)
{
    return item ? COrgTreeItem::NodeOf(item)->id : -1;
}

// The name dialog: the name typed and OK pressed; the hint it shows afterwards is kept.
CDialogSeam::Answer TypeName(const QString &name, QString *hint = nullptr)
{
    return [=](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineGroudName"))->setText(name);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("labHint"));
        if (hint)
            *hint = label->isVisibleTo(dialog) ? label->text() : QString();
        return dialog->result();
    };
}
} // namespace

class TestDeviceGroups : public QObject
{
    Q_OBJECT

    // A menu entry of the tree on its current item (none: the empty area's menu).
    static void Choose(COrganizationswnd *panel, int action)
    {
        QScopedPointer<QMenu> menu(panel->BuildMenu(panel->Devicetree()->currentItem()));
        QVERIFY(menu);
        for (QAction *a : menu->actions())
            if (a->data().toInt() == action) {
                a->trigger();
                return;
            }
        QFAIL("no such entry");
    }

private slots:
    void initTestCase()
    {
        PrepareProgram();
        // "data.xml" is written by its store's cycle; a short one keeps the test quick.
        XMLDeviceInfo::SetCycleIntervalMs(10);
        CAppContext::SetLogicRouterFactory(&KeepingRouter::Make);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(PrepareDataDir(1));
        // The twin has the recorder's address: a change of the twin's record is refused.
        QVERIFY(WriteDeviceList(
            "<Device ID=\"10\" bIp=\"0\" DevName=\"NVR\" Adress=\"127.0.0.1\" Port=\"1\" "
            "TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"4\" OrgID=\"0\" />"
            "<Device ID=\"11\" bIp=\"0\" DevName=\"CAM\" Adress=\"127.0.0.2\" Port=\"1\" "
            "TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"2\" OrgID=\"0\" />"
            "<Device ID=\"12\" bIp=\"0\" DevName=\"TWIN\" Adress=\"127.0.0.1\" Port=\"1\" "
            "TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"2\" OrgID=\"0\" />",
            20));
        LogIn(QStringLiteral("operator"));
        CAppContext *context = CAppContext::GetInstance();
        context->m_mapChannelRights = UserRights::AdminChannelMap();
        context->m_mapDeviceRights = UserRights::AdminChannelMap();
        context->m_nMenuRights = UserRights::kAllMenuRights;
    }

    void groupsAreAddedRenamedMovedAndDeleted()
    {
        FatherTabWidget window;
        COrganizationswnd *first = LiveViewPageTree(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
        COrganizationswnd *second = LiveViewPageTree(CGuiCenter::GetInstance()->GetLiveViewWidget(1));
        QVERIFY(first && second);
        CDeviceTreeWidget *tree = first->Devicetree();
        CDeviceTreeWidget *other = second->Devicetree();
        CDialogSeam::Scope seam;

        // Add, from the empty area's menu: under the root, in both trees and in the file.
        tree->setCurrentItem(nullptr);
        const QString north = QStringLiteral("Bâtiment <Nord> & \"A\"");
        CDialogSeam::answerWith(TypeName(north));
        Choose(first, CDeviceTreeMenu::AddGroup);
        QTreeWidgetItem *northItem = FindGroup(tree, north);
        QVERIFY(northItem && FindGroup(other, north));
        QCOMPARE(IdOf(northItem->parent()), 0);
        const int northId = IdOf(northItem);
        QTRY_COMPARE(Stored().value(QStringLiteral("group ") + north), QStringLiteral("%1 in 0").arg(northId));

        // The same name again: refused with its message, nothing added.
        QString hint;
        CDialogSeam::answerWith(TypeName(north, &hint));
        Choose(first, CDeviceTreeMenu::AddGroup);
        QCOMPARE(hint, CInitLanguage::GetInstance()->translate(QStringLiteral("LiveView.Groud name existed.")));
        int named = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            named += (*it)->text(0) == north;
        QCOMPARE(named, 1);

        CDialogSeam::answerWith(TypeName(QStringLiteral("South")));
        tree->setCurrentItem(nullptr);
        Choose(first, CDeviceTreeMenu::AddGroup);
        const int southId = IdOf(FindGroup(tree, QStringLiteral("South")));
        QVERIFY(southId > 0);

        // Rename the current group.
        tree->setCurrentItem(FindGroup(tree, QStringLiteral("South")));
        CDialogSeam::answerWith(TypeName(QStringLiteral("Süd")));
        Choose(first, CDeviceTreeMenu::EditGroup);
        QVERIFY(FindGroup(other, QStringLiteral("Süd")));
        QTRY_COMPARE(Stored().value(QStringLiteral("group Süd")), QStringLiteral("%1 in 0").arg(southId));
        QVERIFY(!Stored().contains(QStringLiteral("group South")));

        // A device dropped on a group moves there in every tree and in the file.
        emit tree->sig_drop(Find(tree, OrgTreeNode::Device, Camera), FindGroup(tree, north));
        QCOMPARE(IdOf(Find(tree, OrgTreeNode::Device, Camera)->parent()), northId);
        QCOMPARE(IdOf(Find(other, OrgTreeNode::Device, Camera)->parent()), northId);
        QTRY_COMPARE(Stored().value(QStringLiteral("device CAM")), QStringLiteral("in %1").arg(northId));
        // Dropped on its own group again: nothing.
        emit tree->sig_drop(Find(tree, OrgTreeNode::Device, Camera), FindGroup(tree, north));
        QCOMPARE(IdOf(Find(tree, OrgTreeNode::Device, Camera)->parent()), northId);

        // A device whose change the data center refuses (its address is the recorder's) stays where
        // it is, in the trees too.
        emit tree->sig_drop(Find(tree, OrgTreeNode::Device, Twin), FindGroup(tree, north));
        QCOMPARE(IdOf(Find(tree, OrgTreeNode::Device, Twin)->parent()), 0);
        QCOMPARE(IdOf(Find(other, OrgTreeNode::Device, Twin)->parent()), 0);
        DEVICE_INFO *twin = CDataCenter::GetInstance()->FindDevice(Twin);
        QVERIFY(twin);
        QCOMPARE(twin->OrgID, 0);
        twin->Release();

        // The cloud account's group takes no drop and offers no menu.
        CDialogSeam::answerWith(TypeName(QStringLiteral("vennel")));
        tree->setCurrentItem(nullptr);
        Choose(first, CDeviceTreeMenu::AddGroup);
        QTreeWidgetItem *cloud = FindGroup(tree, QStringLiteral("vennel"));
        QVERIFY(cloud);
        QVERIFY(first->MenuEntries(cloud).isEmpty());
        emit tree->sig_drop(Find(tree, OrgTreeNode::Device, Recorder), cloud);
        QCOMPARE(IdOf(Find(tree, OrgTreeNode::Device, Recorder)->parent()), 0);
        QTRY_COMPARE(Stored().value(QStringLiteral("device NVR")), QStringLiteral("in 0"));

        // A group dropped on another: below it everywhere; never below its own sub-group.
        emit tree->sig_drop(FindGroup(tree, north), FindGroup(tree, QStringLiteral("Süd")));
        QCOMPARE(IdOf(FindGroup(tree, north)->parent()), southId);
        QCOMPARE(IdOf(FindGroup(other, north)->parent()), southId);
        GroupOrgRecord moved;
        QCOMPARE(CDataCenter::GetInstance()->GetGroupOrg(northId, &moved), 0);
        QCOMPARE(moved.nParentId, southId);
        QTRY_COMPARE(Stored().value(QStringLiteral("group ") + north),
                     QStringLiteral("%1 in %2").arg(northId).arg(southId));
        emit tree->sig_drop(FindGroup(tree, QStringLiteral("Süd")), FindGroup(tree, north));
        QCOMPARE(IdOf(FindGroup(tree, QStringLiteral("Süd"))->parent()), 0);

        // Delete asks first; a cancel keeps everything.
        tree->setCurrentItem(FindGroup(tree, QStringLiteral("Süd")));
        CDialogSeam::answerResult(0);
        Choose(first, CDeviceTreeMenu::DeleteGroup);
        QVERIFY(FindGroup(tree, QStringLiteral("Süd")));
        // After a yes the group, its sub-group and the device in it are gone, in the trees and the file.
        CDialogSeam::answerResult(1);
        Choose(first, CDeviceTreeMenu::DeleteGroup);
        for (CDeviceTreeWidget *t : {tree, other}) {
            QVERIFY(!FindGroup(t, QStringLiteral("Süd")));
            QVERIFY(!FindGroup(t, north));
            QVERIFY(!Find(t, OrgTreeNode::Device, Camera));
            QVERIFY(Find(t, OrgTreeNode::Device, Recorder));
        }
        QTRY_VERIFY(!Stored().contains(QStringLiteral("device CAM")));
        const QMap<QString, QString> left = Stored();
        QVERIFY(!left.contains(QStringLiteral("group Süd")));
        QVERIFY(!left.contains(QStringLiteral("group ") + north));
        QCOMPARE(left.value(QStringLiteral("device NVR")), QStringLiteral("in 0"));
    }
};

QTEST_MAIN(TestDeviceGroups)
#include "TestDeviceGroups.moc"
