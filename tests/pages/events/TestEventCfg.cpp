// The Event CFG page: the alarm types each kind of source offers, edits kept in a working copy
// across alarm types and stored by Save into the model and "alarmlink.xml", the link-video table
// driven by drops, window moves, cell edits and deletes, and the faults it must not have.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "app/CInitLanguage.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CDataCenter.h"
#include "pages/PageDevices.h"
#include "pages/events/CDefenceTimeWidget.h"
#include "pages/events/CEventCfg.h"
#include "pages/events/CTimeWidget.h"
#include "pages/events/DayText.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/LoginTreeItem.h"

namespace {
// Compares against the loaded language's translation of a key rather than fixed text.
QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// Reads the alarm code stored under Qt::UserRole on each item, in list order.
QList<int> Codes(const QListWidget *list)
{
    QList<int> codes;
    for (int i = 0; i < list->count(); ++i)
        codes << list->item(i)->data(Qt::UserRole).toInt();
    return codes;
}
} // namespace

class TestEventCfg : public QObject
{
    Q_OBJECT

    PageDevices m_devices;
    int m_gate = 0;
    int m_yard = 0;
    CEventCfg *m_page = nullptr;

    QTableWidget *Table() const { return m_page->LinkTable(); }
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem *item = Table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    void Choose(int kind, int device, int number)
    {
        QTreeWidgetItem *item = LoginTreeItem(m_page->SourceTree(), kind, device, number);
        QVERIFY(item);
        // Making the item current is what loads that source into the page.
        m_page->SourceTree()->Tree()->setCurrentItem(item);
    }
    QTreeWidgetItem *Channel(int device, int channel) const
    {
        return LoginTreeItem(m_page->ChannelTree(), CLoginDeviceTree::KIND_CHANNEL, device, channel);
    }
    CAlarmLinkEvent *LiveEvent(int device, int channel, int type, int code) const
    {
        // Reads the live model directly, not the page, so a case can tell what Save has written.
        // Null when either the device record or the event is absent.
        CAlarmLinkDevice *record = CDataCenter::GetInstance()->GetAlarmLinkConfig()->FindDevice(device, channel, type);
        return record ? record->FindEvent(code) : nullptr;
    }

private slots:
    // Both devices are added once for the whole run. The gate is given 2 alarm channels, and its
    // alarm inputs 0 and 1 are chosen later.
    void initTestCase()
    {
        QVERIFY(m_devices.Open());
        m_gate = m_devices.Add("Gate", "127.0.0.1", 7);
        m_yard = m_devices.Add("Yard", "127.0.0.2", 8);
        QVERIFY(m_gate > 0 && m_yard > 0);
        DEVICE_INFO *gate = CDataCenter::GetInstance()->FindDevice(m_gate);
        gate->AlarmChannel = 2;
        // The device record found above is released once its field is set.
        gate->Release();
        CHintDialog::Times times;
        // Zero slide and fade times make hint dialogs show and hide without animation.
        times.slideMs = times.fadeMs = 0;
        CHintDialog::SetTimes(times);
    }
    void init()
    {
        // The link config is emptied before each case, so any record a case finds was made by that
        // case.
        CDataCenter::GetInstance()->GetAlarmLinkConfig()->ClearDevices();
        m_page = CreateEventCfg(nullptr);
        // A fixed size gives the day bars and the table the same layout in every case.
        m_page->resize(1100, 700);
    }
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
    }

    // Each row names a source kind, its number under the gate, the channel type its model record
    // is filed under, and the codes the list then offers: six for a video channel, one for an
    // alarm input and three for a device.
    void sourcesOfferTheirAlarmTypes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("channelType");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("video channel") << int(CLoginDeviceTree::KIND_CHANNEL) << 1 << 0
                                       << QList<int>{1, 2, 3, 8, 11, 12};
        QTest::newRow("alarm input") << int(CLoginDeviceTree::KIND_ALARM_INPUT) << 1 << 1 << QList<int>{0};
        QTest::newRow("device") << int(CLoginDeviceTree::KIND_DEVICE) << 0 << 2 << QList<int>{4, 5, 7};
    }
    void sourcesOfferTheirAlarmTypes()
    {
        QFETCH(int, kind);
        QFETCH(int, number);
        QFETCH(int, channelType);
        QFETCH(QList<int>, codes);
        // Before any choice, the list holds all ten codes in this order and the right side is
        // disabled.
        QCOMPARE(Codes(m_page->AlarmTypeList()), (QList<int>{1, 2, 3, 8, 11, 12, 0, 4, 5, 7}));
        QVERIFY(!m_page->EventPane()->isEnabled());
        Choose(kind, m_gate, number);
        QVERIFY(m_page->EventPane()->isEnabled());
        QCOMPARE(Codes(m_page->AlarmTypeList()), codes);
        // The record exists in the model at once, empty until Save.
        CAlarmLinkDevice *live =
            CDataCenter::GetInstance()->GetAlarmLinkConfig()->FindDevice(m_gate, number, channelType);
        QVERIFY(live);
        QVERIFY(live->Events().empty());
        // The type label shows the text of the list's first row.
        QCOMPARE(m_page->AlarmTypeLabel()->text(), m_page->AlarmTypeList()->item(0)->text());
        // A group disables the right side again.
        m_page->SourceTree()->Tree()->setCurrentItem(m_page->SourceTree()->RootGroupItem());
        QVERIFY(!m_page->EventPane()->isEnabled());
    }

    // Edits under motion (code 1) and video blind (code 2) are kept in a working copy while the
    // list moves between them. Only Save writes them to the model and the file.
    void editsAcrossTypesAreSavedToTheFile()
    {
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 0);
        m_page->OpenButton()->click();
        m_page->SoundButton()->click();
        m_page->RecordBox()->setChecked(true);
        m_page->TimeAfterBox()->setCurrentIndex(4);
        // Monday: armed from 22:00 to the end of the day, drawn on the bar.
        CTimeWidget *monday = m_page->Schedule()->DayBar(1);
        // The press and drag assume 96 cells, 4 pixels wide, after a 10-pixel margin. The press at
        // x = 10 + 88*4 + 2 = 364 lies in cell 88 (22:00). The drag ends at x = 394, the end of
        // the day, which the saved "22:00:00-24:00:00" confirms.
        monday->resize(10 + 96 * 4, 30);
        // Day 1 is emptied first, so the drawn stretch is its only period.
        SetDay(m_page->CurrentEvent()->Day(1), QString());
        QTest::mousePress(monday, Qt::LeftButton, {}, QPoint(10 + 88 * 4 + 2, 10));
        QTest::mouseMove(monday, QPoint(10 + 96 * 4, 10));
        QTest::mouseRelease(monday, Qt::LeftButton, {}, QPoint(10 + 96 * 4, 10));
        // The first type's mark becomes visible once that type has been edited.
        QVERIFY(m_page->OpenMark(0)->isVisibleTo(m_page));

        // Moving to video blind keeps the motion edits and shows defaults: Open unchecked,
        // time-after 60.
        m_page->AlarmTypeList()->setCurrentRow(1); // video blind: defaults
        QVERIFY(!m_page->OpenButton()->isChecked());
        QCOMPARE(m_page->TimeAfterBox()->currentText(), QStringLiteral("60"));
        m_page->EmapButton()->click();
        // Back on motion, the earlier edits return; index 4 of the time-after box reads 100.
        m_page->AlarmTypeList()->setCurrentRow(0);
        QVERIFY(m_page->OpenButton()->isChecked());
        QCOMPARE(m_page->TimeAfterBox()->currentText(), QStringLiteral("100"));
        QVERIFY(!LiveEvent(m_gate, 0, 0, 1)); // nothing reaches the model before Save

        m_page->SaveButton()->click();
        const CAlarmLinkEvent *motion = LiveEvent(m_gate, 0, 0, 1);
        QVERIFY(motion);
        QCOMPARE(int(motion->Open), 1);
        QCOMPARE(int(motion->Sound), 1);
        QCOMPARE(int(motion->AlarmRecord), 1);
        QCOMPARE(int(motion->TimeAfter), 100);
        QCOMPARE(DayText(motion->Day(1)), QStringLiteral("22:00:00-24:00:00"));
        QVERIFY(LiveEvent(m_gate, 0, 0, 2));
        QCOMPARE(int(LiveEvent(m_gate, 0, 0, 2)->Emap), 1);

        // A separate config loaded from the file shows that the edits reached the disk as well as
        // the model.
        CAlarmLinkConfig file;
        file.Load(CDataCenter::GetInstance()->AlarmLinkFilePath().toUtf8().constData());
        CAlarmLinkDevice *stored = file.FindDevice(m_gate, 0, 0);
        QVERIFY(stored);
        QVERIFY(stored->FindEvent(1));
        QCOMPARE(int(stored->FindEvent(1)->TimeAfter), 100);
        QCOMPARE(DayText(stored->FindEvent(1)->Day(1)), QStringLiteral("22:00:00-24:00:00"));
    }

    // Choosing another source and coming back discards the unsaved Open click and hides its mark.
    void anotherSourceDropsUnsavedEdits()
    {
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 0);
        m_page->OpenButton()->click();
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 1);
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 0);
        QVERIFY(!m_page->OpenButton()->isChecked());
        QVERIFY(!m_page->OpenMark(0)->isVisibleTo(m_page));
    }

    // A stored time-after of 45 matches no entry in the box, so nothing is selected (index -1),
    // yet Save writes 45 back unchanged. The stored window count 9 reaches the video grid.
    void unknownTimeAfterIsKept()
    {
        CAlarmLinkDevice *live = CDataCenter::GetInstance()->GetAlarmLinkConfig()->AddDevice(m_gate, 2, 0);
        CAlarmLinkEvent *motion = live->AddEvent(1);
        motion->TimeAfter = 45;
        motion->WndCount = 9;
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 2);
        QCOMPARE(m_page->TimeAfterBox()->currentIndex(), -1);
        QCOMPARE(m_page->VideoWnd()->ShowWndNo(), 9);
        m_page->SaveButton()->click();
        QCOMPARE(int(LiveEvent(m_gate, 2, 0, 1)->TimeAfter), 45);
    }

    // The record chosen may be dropped from the model meanwhile (a reload, say): Save stores anew.
    void saveAfterTheModelDroppedTheRecord()
    {
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 3);
        m_page->OpenButton()->click();
        CDataCenter::GetInstance()->GetAlarmLinkConfig()->RemoveDevice(m_gate, 3, 0);
        m_page->SaveButton()->click();
        QVERIFY(LiveEvent(m_gate, 3, 0, 1));
        QCOMPARE(int(LiveEvent(m_gate, 3, 0, 1)->Open), 1);
    }

    // A folder at the file's path makes the write fail, and Save then shows one CInformation with
    // the translated message. The folder is removed before the checks, because a failing QCOMPARE
    // returns and would leave it behind.
    void failedSaveIsReported()
    {
        const QString path = CDataCenter::GetInstance()->AlarmLinkFilePath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        Choose(CLoginDeviceTree::KIND_DEVICE, m_gate, 0);
        CDialogSeam::Scope seam;
        m_page->SaveButton()->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QVERIFY(QDir().rmdir(path));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).className, QStringLiteral("CInformation"));
        QCOMPARE(shown.at(0).text, Tr("EventCfg.Alarm scheme could not be saved."));
    }

    // Rows are ordered by window. The drop on index 1 becomes row 0, shown as "2"; the drop on
    // index 3 becomes row 1, shown as "4". Windows and channels are shown counting from 1, titles
    // read name:channel, and a drop gets no preset, the sub stream and a duration of 20.
    void dropsFillTheLinkTable()
    {
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 0);
        CVideoWnd *grid = m_page->VideoWnd();
        emit grid->sig_DragEvent(Channel(m_yard, 2), 3);
        emit grid->sig_DragEvent(Channel(m_gate, 0), 1);
        QCOMPARE(Table()->rowCount(), 2);
        QCOMPARE(Cell(0, CEventCfg::COL_WINDOW), QStringLiteral("2"));
        QCOMPARE(Cell(0, CEventCfg::COL_DEVICE), QStringLiteral("Gate"));
        QCOMPARE(Cell(0, CEventCfg::COL_CHANNEL), QStringLiteral("1"));
        QCOMPARE(Cell(0, CEventCfg::COL_PRESET), Tr("EventCfg.None"));
        QCOMPARE(Cell(0, CEventCfg::COL_STREAM), Tr("EventCfg.Sub Stream"));
        QCOMPARE(Cell(0, CEventCfg::COL_DURATION), QStringLiteral("20"));
        QCOMPARE(Cell(1, CEventCfg::COL_WINDOW), QStringLiteral("4"));
        QCOMPARE(grid->Title(1), QStringLiteral("Gate:1"));
        QCOMPARE(grid->Title(3), QStringLiteral("Yard:3"));

        // The same channel again on window 5: moved there with the defaults.
        emit grid->sig_DragEvent(Channel(m_gate, 0), 4);
        // The row now shows window 5 and window index 1 loses its title, so the channel is linked
        // once.
        QCOMPARE(Table()->rowCount(), 2);
        QCOMPARE(Cell(1, CEventCfg::COL_WINDOW), QStringLiteral("5"));
        QCOMPARE(grid->Title(1), QString());
        // Another channel on a linked window replaces the link.
        emit grid->sig_DragEvent(Channel(m_gate, 3), 3);
        // Gate channel 3 on index 3 replaces Yard's link: row 0 now shows channel "4", Yard's
        // policy is gone and two policies remain.
        QCOMPARE(Table()->rowCount(), 2);
        QCOMPARE(Cell(0, CEventCfg::COL_CHANNEL), QStringLiteral("4"));
        QVERIFY(!m_page->CurrentEvent()->HasPolicy(m_yard, 2));
        QCOMPARE(int(m_page->CurrentEvent()->Policies().size()), 2);
        // Not a video channel: ignored.
        emit grid->sig_DragEvent(LoginTreeItem(m_page->SourceTree(), CLoginDeviceTree::KIND_ALARM_INPUT, m_gate, 0), 0);
        QCOMPARE(Table()->rowCount(), 2);
    }

    void movesEditsAndDeletes()
    {
        Choose(CLoginDeviceTree::KIND_CHANNEL, m_gate, 0);
        CVideoWnd *grid = m_page->VideoWnd();
        emit grid->sig_DragEvent(Channel(m_gate, 0), 0);
        emit grid->sig_DragEvent(Channel(m_gate, 1), 2);
        // Swapping windows 0 and 2 swaps the rows' channels, and the titles follow.
        emit grid->sig_ChangeWnd(0, 2); // exchange, the first row included
        QCOMPARE(Cell(0, CEventCfg::COL_CHANNEL), QStringLiteral("2"));
        QCOMPARE(Cell(1, CEventCfg::COL_CHANNEL), QStringLiteral("1"));
        QCOMPARE(grid->Title(0), QStringLiteral("Gate:2"));
        // Moving onto the empty index 3 shows "4" in the row, clears index 2's title and sets the
        // policy's window to 3.
        emit grid->sig_ChangeWnd(2, 3); // onto an empty window
        QCOMPARE(Cell(1, CEventCfg::COL_WINDOW), QStringLiteral("4"));
        QCOMPARE(grid->Title(2), QString());
        AlarmLinkPolicy moved;
        // The test takes a return of 0, with the policy filled in, as found.
        QCOMPARE(m_page->CurrentEvent()->GetPolicy(m_gate, 0, &moved), 0);
        QCOMPARE(int(moved.window), 3);

        // An edit of the current row reaches the record; a change elsewhere does not.
        Table()->setCurrentCell(1, CEventCfg::COL_DURATION);
        Table()->item(1, CEventCfg::COL_DURATION)->setText(QStringLiteral("90"));
        Table()->item(1, CEventCfg::COL_STREAM)->setText(Tr("EventCfg.Main Stream"));
        Table()->item(1, CEventCfg::COL_PRESET)->setText(QStringLiteral("7"));
        Table()->item(0, CEventCfg::COL_DURATION)->setText(QStringLiteral("300"));
        QCOMPARE(m_page->CurrentEvent()->GetPolicy(m_gate, 0, &moved), 0);
        QCOMPARE(moved.stayTime, 90);
        // The "Main Stream" text is stored as Stream 1.
        QCOMPARE(moved.Stream, 1);
        QCOMPARE(int(moved.Prepoint), 7);
        AlarmLinkPolicy other;
        QCOMPARE(m_page->CurrentEvent()->GetPolicy(m_gate, 1, &other), 0);
        QCOMPARE(other.stayTime, 20);

        // Deleting row 0 removes channel 1's policy, the one at window index 0, and clears that
        // window's title.
        m_page->DeleteButton(0)->click();
        QCOMPARE(Table()->rowCount(), 1);
        QCOMPARE(grid->Title(0), QString());
        QVERIFY(!m_page->CurrentEvent()->HasPolicy(m_gate, 1));
        // Rows outside the table, negative or past the end, are ignored.
        m_page->RemoveLinkRow(-1);
        m_page->RemoveLinkRow(5);
        QCOMPARE(Table()->rowCount(), 1);
    }
};

// QTEST_MAIN provides main, creating the application and running each private slot as a test.
QTEST_MAIN(TestEventCfg)
#include "TestEventCfg.moc"
