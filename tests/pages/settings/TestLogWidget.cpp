// The log page: searches of the operation and alarm logs of the user logged in by time, type and
// device, run by the page's worker and shown when they arrive, the newest only; the device list kept
// in step with the data center; the export opened again and compared with what the page showed.
#include <QComboBox>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <tinyxml.h>

#include "SettingsFixture.h"
#include "app/CDesktopSeam.h"
#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "pages/PageDevices.h"
#include "pages/settings/CLogSearch.h"
#include "pages/settings/CLogWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPortTable.h"
#include "widgets/DefDateTimeEdit.h"
#include "widgets/WidgetSkin.h"

namespace {
// A fixed local day, so the stored times and the expected date strings agree in every run.
const QDateTime kDay(QDate(2026, 3, 2), QTime(0, 0));

QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

int64_t At(int hour, int minute = 0)
{
    // Seconds since the epoch of that day at hour:minute; At(24) is the next midnight.
    return kDay.addSecs(hour * 3600 + minute * 60).toSecsSinceEpoch();
}

void Alarm(int device, int channel, int type, int64_t time)
{
    // Inserted under whichever user the database has as current; a failed insert fails the test,
    // though QVERIFY returns only from this helper.
    AlarmEventRecord r;
    r.deviceId = device;
    r.channel = uint8_t(channel);
    r.eventType = uint8_t(type);
    r.time = time;
    QVERIFY(CDataCenter::GetInstance()->GetProcessInfoDb()->InsertAlarmLog(r));
}

void Operation(int64_t time, const char *text)
{
    // The row carries its time through a pointer to this local record, so the record must outlive
    // the insert call.
    AlarmLogRow record;
    record.time = time;
    OperateLogRow row;
    row.record = &record;
    // qstrncpy cuts the text to fit the buffer and always ends it with a null.
    qstrncpy(row.description, text, sizeof row.description);
    QVERIFY(CDataCenter::GetInstance()->GetProcessInfoDb()->InsertOperateLog(row));
}

// The texts the table shows, top row first.
QList<QStringList> Shown(const QTableWidget *table)
{
    // Cells without an item read as empty strings, so every row keeps the table's column count.
    QList<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << cells;
    }
    return rows;
}

QStringList BoxTexts()
{
    QStringList texts;
    for (const CDialogSeam::Shown &s : CDialogSeam::takeShown())
        texts << (s.kind == CDialogSeam::Modal ? s.text : QStringLiteral("file:") + s.title);
    return texts;
}
} // namespace

class TestLogWidget : public QObject
{
    Q_OBJECT

    PageDevices m_devices;
    // Exports are written here and removed with the test object.
    QTemporaryDir m_out;
    // m_noName has an empty name, so the page lists it by its address.
    int m_gate = 0, m_noName = 0;
    CLogWidget *m_page = nullptr;

    template <typename W>
    W *Child(const char *name) const
    {
        return m_page->findChild<W *>(QLatin1String(name));
    }
    void Window(const QDateTime &from, const QDateTime &to)
    {
        Child<DefDateTimeEdit>("dteStartTime")->setDateTime(from);
        Child<DefDateTimeEdit>("dteLastTime")->setDateTime(to);
    }
    // Log 0 is the operation log and 1 is the alarm log; type 13 is the first entry of the type
    // list, and device 0 is the entry that searches over every device use.
    void Choose(int log, int type = 13, int device = 0)
    {
        Child<QComboBox>("cmbLogType")->setCurrentIndex(log);
        auto *types = Child<QComboBox>("cmbAlarm");
        types->setCurrentIndex(types->findData(type));
        auto *devices = Child<QComboBox>("cmbDevice");
        devices->setCurrentIndex(devices->findData(device));
    }
    // The operator's click on Search; the rows come from the page's worker.
    void ClickSearch() { QTest::mouseClick(Child<QPushButton>("btnSearch"), Qt::LeftButton); }
    // A search clicked and its result shown (or its refusal told).
    void Search(int log, int type = 13, int device = 0)
    {
        Choose(log, type, device);
        ClickSearch();
        // Waits up to a minute for the worker to finish; the rows and any box come with its
        // result.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->Search()->Searching(), 60000);
    }
    QTableWidget *Table() const { return m_page->Table(); }

private slots:
    void initTestCase()
    {
        QVERIFY(WidgetSkin::Setup(2));
        // Logs are kept per user, and the page shows only those of the user set here.
        CDataCenter::GetInstance()->m_strCurrentUser = QStringLiteral("auditor");
        QVERIFY(m_devices.Open());
        m_gate = m_devices.Add("Gate", "127.0.0.1");
        m_noName = m_devices.Add("", "192.0.2.9");
        QVERIFY(m_gate > 0 && m_noName > 0);
        CProcessInfoDb *db = CDataCenter::GetInstance()->GetProcessInfoDb();
        Alarm(m_gate, 0, 1, At(9));
        Alarm(m_gate, 2, 3, At(10));
        Alarm(m_noName, 1, 1, At(11));
        Alarm(999, 0, 1, At(11, 30)); // a device the data center no longer has
        // Type 12 at 23:59, at the edge of the day's window.
        Alarm(m_noName, 0, 12, At(23, 59));
        Operation(At(8), "Login System");
        Operation(At(12), "Edit backup & <restore> \"plan\"");
        // Another user's logs are not this user's.
        db->SetCurrentUser(QStringLiteral("other"));
        // The other user's tables are created before its rows go in; switching back below makes
        // the page search the auditor's logs.
        db->CreateTables();
        Alarm(m_gate, 0, 1, At(9, 30));
        Operation(At(9, 30), "Other user");
        db->SetCurrentUser(QStringLiteral("auditor"));
    }
    void cleanupTestCase() { CDataCenter::ReleaseInstance(); }
    void init()
    {
        m_page = new CLogWidget;
        m_page->resize(985, 469);
        m_page->show();
        m_page->activateWindow();
        // The page must be the active window for the keyboard step in the supersede test.
        QVERIFY(QTest::qWaitForWindowActive(m_page));
        // Each test starts with the whole day as its search window.
        Window(kDay, kDay.addDays(1));
    }
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
    }

    void startsOnTheOperationLog()
    {
        QVERIFY(Child<QComboBox>("cmbAlarm")->isHidden());
        // Three columns: the row number, the time and the description.
        QCOMPARE(Table()->columnCount(), 3);
        QCOMPARE(Child<DefDateTimeEdit>("dteStartTime")->dateTime(), kDay); // set by init
        CLogWidget fresh;
        // A page whose window is not set ends its window today at 23:59:59.
        QCOMPARE(fresh.findChild<DefDateTimeEdit *>("dteLastTime")->dateTime(),
                 QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
        auto *devices = fresh.findChild<QComboBox *>("cmbDevice");
        // The two devices plus the entry with data 0; the nameless device is at index 2 and is
        // shown by its address.
        QCOMPARE(devices->count(), 3);
        QCOMPARE(devices->itemText(2), QString("192.0.2.9"));
        auto *types = fresh.findChild<QComboBox *>("cmbAlarm");
        // Twelve alarm types, the first of which has the data 13.
        QCOMPARE(types->count(), 12);
        QCOMPARE(types->itemData(0).toInt(), 13);
    }

    void search_data()
    {
        QTest::addColumn<int>("log");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("byGate");
        QTest::addColumn<int>("fromHour");
        QTest::addColumn<int>("toHour");
        QTest::addColumn<QStringList>("rows"); // top first: the last row the log returned is on top
        QTest::newRow("operations of the day")
            << 0 << 13 << false << 0 << 24
            << QStringList{"2026-03-02 12:00:00|Edit backup & <restore> \"plan\"", "2026-03-02 08:00:00|Login System"};
        QTest::newRow("operations in a window")
            << 0 << 13 << false << 7 << 9 << QStringList{"2026-03-02 08:00:00|Login System"};
        // Each alarm row shows the device name or address, the channel number plus one, the time
        // and the type name; device 999 and the other user's alarm at 09:30 do not appear.
        QTest::newRow("all alarms of every device")
            << 1 << 13 << false << 0 << 24
            << QStringList{"192.0.2.9|Channel1|2026-03-02 23:59:00|Human",
                           "192.0.2.9|Channel2|2026-03-02 11:00:00|Motion", "Gate|Channel3|2026-03-02 10:00:00|Lost",
                           "Gate|Channel1|2026-03-02 09:00:00|Motion"};
        QTest::newRow("motion only") << 1 << 1 << false << 0 << 24
                                     << QStringList{"192.0.2.9|Channel2|2026-03-02 11:00:00|Motion",
                                                    "Gate|Channel1|2026-03-02 09:00:00|Motion"};
        QTest::newRow("one device") << 1 << 13 << true << 0 << 24
                                    << QStringList{"Gate|Channel3|2026-03-02 10:00:00|Lost",
                                                   "Gate|Channel1|2026-03-02 09:00:00|Motion"};
        // The 09:00-10:00 window with type 1 and Gate keeps only the 09:00 motion alarm.
        QTest::newRow("type and device and window")
            << 1 << 1 << true << 9 << 10 << QStringList{"Gate|Channel1|2026-03-02 09:00:00|Motion"};
    }
    void search()
    {
        QFETCH(int, log);
        QFETCH(int, type);
        QFETCH(bool, byGate);
        QFETCH(int, fromHour);
        QFETCH(int, toHour);
        QFETCH(QStringList, rows);
        Window(kDay.addSecs(fromHour * 3600), kDay.addSecs(toHour * 3600));
        CDialogSeam::Scope seam;
        Search(log, type, byGate ? m_gate : 0);
        QCOMPARE(BoxTexts(), QStringList());
        QStringList shown;
        int number = 0;
        for (const QStringList &cells : Shown(Table())) {
            // The first column numbers the rows from 1, top down.
            QCOMPARE(cells.first(), QString::number(++number));
            shown << cells.mid(1).join(QLatin1Char('|'));
        }
        QCOMPARE(shown, rows);
    }

    void refusalsAndEmptyResults_data()
    {
        QTest::addColumn<int>("log");
        QTest::addColumn<int>("fromHour");
        QTest::addColumn<int>("toHour");
        QTest::addColumn<QString>("key");
        QTest::newRow("operation, start equal to end")
            << 0 << 5 << 5 << "Log.Please make sure the search time is right!";
        QTest::newRow("alarm, start after end") << 1 << 6 << 5 << "Log.Please make sure the search time is right!";
        // 01:00-02:00 holds no logs, so a box says so and the table stays empty.
        QTest::newRow("operation, nothing") << 0 << 1 << 2 << "Log.No log info!";
        QTest::newRow("alarm, nothing") << 1 << 1 << 2 << "Log.No log info!";
    }
    void refusalsAndEmptyResults()
    {
        QFETCH(int, log);
        QFETCH(int, fromHour);
        QFETCH(int, toHour);
        QFETCH(QString, key);
        Window(kDay.addSecs(fromHour * 3600), kDay.addSecs(toHour * 3600));
        CDialogSeam::Scope seam;
        Search(log);
        QCOMPARE(BoxTexts(), QStringList() << CInitLanguage::GetInstance()->translate(key));
        QCOMPARE(Table()->rowCount(), 0);
    }

    // A search clicked while an earlier one still runs (its worker held until then): only the newer
    // one is heard, and a change of the log type drops the search of the other log. The window
    // answers meanwhile: the second click is handled while the first search runs.
    void newerSearchSupersedesTheRunningOne_data()
    {
        QTest::addColumn<int>("firstLog");
        QTest::addColumn<int>("firstFromHour");
        QTest::addColumn<int>("firstToHour");
        QTest::addColumn<bool>("searchAgain"); // else the log type is changed
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("a second search of the operation log")
            << 0 << 1 << 2 << true << 3 // the first finds nothing
            << QStringList{"2026-03-02 12:00:00|Edit backup & <restore> \"plan\"", "2026-03-02 08:00:00|Login System"};
        // The first search's alarm rows are dropped once the operation log is chosen, which leaves
        // an empty table.
        QTest::newRow("the alarm log's rows, then the operation log chosen")
            << 1 << 0 << 24 << false << 3 << QStringList();
    }
    void newerSearchSupersedesTheRunningOne()
    {
        QFETCH(int, firstLog);
        QFETCH(int, firstFromHour);
        QFETCH(int, firstToHour);
        QFETCH(bool, searchAgain);
        QFETCH(int, columns);
        QFETCH(QStringList, rows);
        CProcessInfoDb *db = CDataCenter::GetInstance()->GetProcessInfoDb();
        std::atomic<int> started{0};
        // The semaphore holds the first run; the guard releases it if a check fails early, so the
        // worker is not left waiting when the page is deleted.
        QSemaphore gate;
        auto open = qScopeGuard([&] { gate.release(1); });
        m_page->Search()->SetRunner([&started, &gate, db](const LogSearchRequest &request) {
            // Only the first run waits; started counts every run the page starts.
            if (started++ == 0)
                gate.acquire();
            return CLogSearch::Run(db, request);
        });
        CDialogSeam::Scope seam;
        Window(kDay.addSecs(firstFromHour * 3600), kDay.addSecs(firstToHour * 3600));
        Choose(firstLog);
        ClickSearch();
        // Waits until the first run is inside the runner and held there.
        QTRY_COMPARE_WITH_TIMEOUT(started.load(), 1, 60000);
        QVERIFY(m_page->Search()->Searching());
        auto *type = Child<QComboBox>("cmbLogType");
        if (searchAgain) {
            // The second search covers the whole day while the first search is still held.
            Window(kDay, kDay.addDays(1));
            ClickSearch();
        } else {
            // The log type is changed by keyboard, as an operator would, moving up from the alarm
            // log to the operation log.
            type->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), type);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QCOMPARE(type->currentIndex(), 0);
        }
        gate.release(1);
        // Already released, so the guard must not release a second time.
        open.dismiss();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->Search()->Searching(), 60000);
        // Whatever the worker found has been posted; handled with the next events.
        QVERIFY(m_page->Search()->WaitForWorker(60000));
        QCoreApplication::processEvents();
        // Searching again starts a second run; changing the log type starts none.
        QCOMPARE(started.load(), searchAgain ? 2 : 1);
        // No box appears: in the first row, the first search's empty result is never reported.
        QCOMPARE(BoxTexts(), QStringList());
        // Both rows end on the operation log, hence three columns.
        QCOMPARE(Table()->columnCount(), columns);
        QStringList shown;
        for (const QStringList &cells : Shown(Table()))
            shown << cells.mid(1).join(QLatin1Char('|'));
        QCOMPARE(shown, rows);
    }

    void atMostTwoHundredRowsTheLastOnTop()
    {
        const QDateTime day(QDate(2026, 4, 1), QTime(0, 0));
        // 250 alarms a minute apart on another day, so the earlier searches of kDay are
        // unaffected.
        for (int i = 0; i < 250; ++i)
            Alarm(m_gate, 0, 2, day.addSecs(i * 60).toSecsSinceEpoch());
        Window(day, day.addDays(1));
        Search(1, 2);
        // The table is capped at 200 rows: the earliest 200 by time, minutes 0 to 199, with minute
        // 199 on top.
        QCOMPARE(Table()->rowCount(), 200);
        QCOMPARE(Table()->item(0, 3)->text(), day.addSecs(199 * 60).toString("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(Table()->item(199, 3)->text(), day.toString("yyyy-MM-dd hh:mm:ss"));
        // Back to the operation log: an empty table of three columns.
        Child<QComboBox>("cmbLogType")->setCurrentIndex(0);
        // Choosing another log clears the rows and hides the device list.
        QCOMPARE(Table()->rowCount(), 0);
        QCOMPARE(Table()->columnCount(), 3);
        QVERIFY(Child<QComboBox>("cmbDevice")->isHidden());
    }

    void deviceListFollowsTheDataCenter()
    {
        const int lobby = m_devices.Add("Lobby", "127.0.0.1");
        QVERIFY(lobby > 0);
        Alarm(lobby, 0, 1, At(14));
        auto *devices = Child<QComboBox>("cmbDevice");
        m_page->slot_addDevice(lobby);
        m_page->slot_addDevice(lobby);
        m_page->slot_addDevice(4242); // not in the data center
        // Adding the same device twice gives one entry and an unknown id gives none, so the count
        // is 3 + 1.
        QCOMPARE(devices->count(), 4);
        QCOMPARE(m_page->FindDeviceItem(lobby), 3);
        if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(lobby)) {
            qstrncpy(d->DevName, "Hall", sizeof d->DevName);
            d->Release();
        }
        // The data center's name is changed first, and the update slot copies it into the list.
        m_page->slot_UpDateDevice(lobby);
        QCOMPARE(devices->itemText(3), QString("Hall"));

        Search(1, 13, lobby);
        QCOMPARE(Table()->rowCount(), 1);
        // Deleting the device removes its entry from the list and, as the query below shows, its
        // alarm rows from the database.
        m_page->slot_delDevice(lobby, 0);
        QCOMPARE(m_page->FindDeviceItem(lobby), -1);
        CDialogSeam::Scope seam;
        Search(1, 13, 0);
        for (const QStringList &cells : Shown(Table()))
            QVERIFY(cells.at(1) != QLatin1String("Hall"));
        // A query over the whole day for the deleted device returns no rows.
        AlarmLogQuery query;
        query.deviceId = lobby;
        query.alarmType = 13;
        query.endTime = At(24);
        query.limit = 10;
        AlarmLogRow rows[10];
        QCOMPARE(CDataCenter::GetInstance()->GetProcessInfoDb()->QueryAlarmLogs(query, rows), 0);
    }

    void exportIsWhatThePageShowed_data()
    {
        QTest::addColumn<int>("log");
        QTest::addColumn<QString>("typed"); // the file name chosen in the save dialog
        QTest::addColumn<QStringList>("attributes");
        QTest::newRow("alarm log") << 1 << "log1.xml"
                                   << QStringList{"No.", "Device_Name", "Channel_No.", "Time", "Event_Type"};
        // The dialog's filter gives a name chosen without a suffix its ".xml".
        QTest::newRow("operation log, named without a suffix")
            << 0 << "log0" << QStringList{"No.", "Time", "Event_Type"};
    }
    void exportIsWhatThePageShowed()
    {
        QFETCH(int, log);
        QFETCH(QString, typed);
        QFETCH(QStringList, attributes);
        Search(log);
        const QList<QStringList> shown = Shown(Table());
        QVERIFY(!shown.isEmpty());
        // Both rows expect the file at logN.xml in the temporary folder.
        const QString file = m_out.filePath(QStringLiteral("log%1.xml").arg(log));
        CDialogSeam::Scope seam;
        // The desktop seam records the URL to open instead of opening it.
        CDesktopSeam::Scope desktop;
        CDialogSeam::answerPath(m_out.filePath(typed));
        // Answers the question asked after the export, whether to open the file.
        CDialogSeam::answerResult(1); // open it
        Child<QPushButton>("btnBackup")->click();
        // The export runs after the click returns, and the button stays disabled until it is done.
        QVERIFY(!Child<QPushButton>("btnBackup")->isEnabled());
        // What the table shows afterwards is not what was exported.
        Table()->setRowCount(0);
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>("btnBackup")->isEnabled(), 60000);
        const QList<CDialogSeam::Shown> seen = CDialogSeam::takeShown();
        // Two are shown: the save dialog with its title and XML filter, and the question about
        // opening the file.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].title, Tr("Log.Save"));
        QCOMPARE(seen[0].filter, QString("XML files(*.xml)"));
        QCOMPARE(seen[1].text, Tr("Log.The file has been exported. Is it open now?"));
        // The opened URL is the written file, with .xml added where the typed name had no suffix.
        QCOMPARE(CDesktopSeam::takeOpened(), QList<QUrl>() << QUrl::fromLocalFile(file));

        TiXmlDocument doc;
        // The file is read back with TinyXML: a Loginfo root, one loginfo element per row, and
        // attributes in column order.
        QVERIFY(doc.LoadFile(file.toUtf8().constData()));
        const TiXmlElement *root = doc.RootElement();
        QCOMPARE(QString(root->Value()), QString("Loginfo"));
        QList<QStringList> read;
        for (const TiXmlElement *e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            QCOMPARE(QString(e->Value()), QString("loginfo"));
            QStringList names, cells;
            for (const TiXmlAttribute *a = e->FirstAttribute(); a; a = a->Next()) {
                names << QString::fromUtf8(a->Name());
                cells << QString::fromUtf8(a->Value());
            }
            QCOMPARE(names, attributes);
            read << cells;
        }
        // The attribute values, row number included, equal the table as shown before it was
        // cleared.
        QCOMPARE(read, shown);
    }

    void exportRefusalsAndFailures()
    {
        CDialogSeam::Scope seam;
        // Nothing shown: no file is asked for.
        Child<QPushButton>("btnBackup")->click();
        // With no rows, only this box appears and no file dialog is opened.
        QCOMPARE(BoxTexts(), QStringList() << Tr("Log.No date!"));

        Search(0);
        // Clears the boxes the search raised.
        CDialogSeam::takeShown();
        // An empty path from the save dialog gives the empty-name box after the dialog.
        CDialogSeam::answerPath(QString());
        Child<QPushButton>("btnBackup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>("btnBackup")->isEnabled(), 60000);
        QCOMPARE(BoxTexts(), QStringList() << "file:" + Tr("Log.Save") << Tr("Log.file name is empty!"));

        // A path under a folder that does not exist makes the write fail, and the failure is
        // reported.
        CDialogSeam::answerPath(m_out.filePath(QStringLiteral("no/such/folder/log.xml")));
        Child<QPushButton>("btnBackup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>("btnBackup")->isEnabled(), 60000);
        QCOMPARE(BoxTexts(), QStringList() << "file:" + Tr("Log.Save") << Tr("Log.The file could not be written!"));
    }

    void attributeNames_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("name");
        // Blanks and markup characters become underscores, a leading digit or an empty header gets
        // a leading underscore, xmlns gets one too, and letters of other scripts stay.
        QTest::newRow("blank") << "Device Name"
                               << "Device_Name";
        QTest::newRow("digit first") << "1st"
                                     << "_1st";
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("reserved") << "xmlns"
                                  << "_xmlns";
        QTest::newRow("letters of other scripts") << QString::fromUtf8("Gerät Nr.") << QString::fromUtf8("Gerät_Nr.");
        // Each of < > & " ' becomes an underscore, giving a, _, b, _, _, _, c, _.
        QTest::newRow("markup") << "a<b>&\"c'"
                                << "a_b___c_";
    }
    void attributeNames()
    {
        QFETCH(QString, header);
        QFETCH(QString, name);
        QCOMPARE(LogExportTable::AttributeName(header), name);
    }
};

QTEST_MAIN(TestLogWidget)
#include "TestLogWidget.moc"
