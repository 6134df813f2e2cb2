#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include "DevicesFixture.h"
#include "app/AppStartup.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CDialogSeam.h"

using namespace DevicesFixture;

// The device list page: its tabs, its rows and counts following the model, the check-all header
// and the sorting of its table.
class TestDevicesWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeWindow m_window;

    static QStringList Column(const CDeviceTableView *table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->text(row, column);
        return texts;
    }

    static QString State(const CDeviceTableView *table, int row) { return table->text(row, CDevicesWidget::COL_STATE); }

    static QPushButton *LoginButton(const CDeviceTableView *table, int row)
    {
        return table->cellWidget(row, CDevicesWidget::COL_OPERATION)
            ->findChild<QPushButton *>(QStringLiteral("btnLogin"));
    }
    static QPushButton *ConfigButton(const CDeviceTableView *table, int row)
    {
        return table->cellWidget(row, CDevicesWidget::COL_OPERATION)
            ->findChild<QPushButton *>(QStringLiteral("btnConfig"));
    }

    static void PressHeader(CDevicesWidget &page, int column)
    {
        CCheckBoxHeaderView *header = page.checkHeader();
        const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    static Qt::CheckState CheckOf(const CDeviceTableView *table, int row)
    {
        return Qt::CheckState(table->model()->index(row, CDevicesWidget::COL_NO).data(Qt::CheckStateRole).toInt());
    }

    // A click on the row's box when it does not show `on` yet.
    static void Tick(CDeviceTableView *table, int row, bool on)
    {
        if ((CheckOf(table, row) == Qt::Checked) != on)
            ClickCheckBox(table, row);
        QCOMPARE(CheckOf(table, row), on ? Qt::Checked : Qt::Unchecked);
    }

    // The model with `cameras` more devices in group Site: ids from 100, named "cam 0000" on.
    static QByteArray WithCameras(int cameras)
    {
        QByteArray devices;
        for (int i = 0; i < cameras; ++i)
            devices += DeviceXml(100 + i, qPrintable(QStringLiteral("cam %1").arg(i, 4, 10, QLatin1Char('0'))),
                                 "10.1.0.1", 7000 + i, 3, 2, Site);
        QByteArray xml = ModelXml();
        xml.replace("</DeviceInfo>", devices + "</DeviceInfo>");
        return xml;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        CDevicesPageHost::Set(&m_window);
    }
    void init()
    {
        m_dir = Start();
        QVERIFY(m_dir);
    }
    void cleanupTestCase() { CDevicesPageHost::Set(nullptr); }

    void tabsFollowTheP2PMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("tabs");
        const QString all = QStringLiteral("All Devices"), venn = QStringLiteral("Vennel"),
                      olvar = QStringLiteral("Olvar Cloud");
        QTest::newRow("none") << 0 << QStringList{all};
        QTest::newRow("Vennel") << 0x10 << QStringList{all, venn};
        QTest::newRow("Olvar") << 0x20 << QStringList{all, olvar};
        QTest::newRow("both") << 0x30 << QStringList{all, venn, olvar};
        QTest::newRow("other bits only") << 0x0F << QStringList{all};
        QTest::newRow("every bit") << 0xFF << QStringList{all, venn, olvar};
    }
    void tabsFollowTheP2PMask()
    {
        QFETCH(int, mask);
        QFETCH(QStringList, tabs);
        CAppContext::GetInstance()->m_nP2p = mask;
        CDevicesWidget page;
        QStringList shown;
        for (int i = 0; i < page.tabs()->count(); ++i)
            shown << page.tabs()->tabText(i);
        QCOMPARE(shown, tabs);
        QCOMPARE(page.tabs()->currentIndex(), 0);
        // The cloud tabs open on their login page, not on the table.
        QCOMPARE(page.vennPages()->currentIndex(), 0);
        QCOMPARE(page.olvarPages()->currentIndex(), 0);
    }

    void rowsShowTheModelByTable()
    {
        CDevicesWidget page;
        // The orphan (group 99) gets no row; cloud devices only in their own tables.
        QCOMPARE(Column(page.tableAll(), CDevicesWidget::COL_NAME), (QStringList{"NVR", "10.0.0.3", "Dome"}));
        QCOMPARE(Column(page.tableAll(), CDevicesWidget::COL_MODEL), (QStringList{"Pelmark", "Tamsel", "ZQ"}));
        QCOMPARE(Column(page.tableAll(), CDevicesWidget::COL_TYPE), (QStringList{"NVR", "IPC", "HVR"}));
        QCOMPARE(Column(page.tableAll(), CDevicesWidget::COL_GROUP), (QStringList{"Floor", "Site", "Root"}));
        QCOMPARE(Column(page.tableAll(), CDevicesWidget::COL_PORT), (QStringList{"8000", "80", "81"}));
        QCOMPARE(Column(page.tableAll(), CDevicesWidget::COL_MAC), (QStringList{"SN10", "SN11", "SN12"}));
        QCOMPARE(Column(page.tableVenn(), CDevicesWidget::COL_NAME), QStringList{"Cloud cam"});
        QCOMPARE(Column(page.tableOlvar(), CDevicesWidget::COL_NAME), QStringList{"Olvar cam"});
        QCOMPARE(page.tableOlvar()->columnCount(), 9);
        QVERIFY(!page.tableOlvar()->cellWidget(0, 8));
        QCOMPARE(page.FindAllRow(Dome), 2);
        QCOMPARE(page.FindAllRow(Venn), -1);
        QCOMPARE(page.FindVennRow(Venn), 0);
        QCOMPARE(page.allCount()->text(), QStringLiteral("3"));
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("0"));
        QCOMPARE(State(page.tableAll(), 0), QStringLiteral("Offline"));
        QCOMPARE(LoginButton(page.tableAll(), 0)->toolTip(), QStringLiteral("Login"));
    }

    // The first row's Delete button once the shown page has made it.
    static QPushButton *ShownDeleteButton(CDevicesWidget &page)
    {
        page.resize(1200, 400);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            return nullptr;
        QPushButton *remove = nullptr;
        const bool made = QTest::qWaitFor([&] {
            QWidget *cell = page.tableAll()->cellWidget(0, CDevicesWidget::COL_OPERATION);
            return cell && (remove = cell->findChild<QPushButton *>(QStringLiteral("btndelete")));
        });
        return made ? remove : nullptr;
    }

    // The opaque pixels of the first frame of the skin's strip `strip` that `button` shows otherwise;
    // -1 when the strip has no opaque pixel.
    static int FrameMismatches(QPushButton *button, const QString &strip)
    {
        const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage frame = QImage(CAppContext::GetInstance()->m_strResourceDir + strip)
                                 .copy(0, 0, 18, 18)
                                 .convertToFormat(QImage::Format_ARGB32);
        if (shown.size() != frame.size())
            return frame.width() * frame.height();
        int opaque = 0, mismatches = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (qAlpha(frame.pixel(x, y)) == 255) {
                    ++opaque;
                    mismatches += shown.pixel(x, y) == frame.pixel(x, y) ? 0 : 1;
                }
        return opaque > 0 ? mismatches : -1;
    }

    // The page's sheet draws a row's buttons from their picture strips (first frame at rest); where
    // its rules do not reach the table, the buttons are blank boxes.
    void rowButtonsShowTheirPictures()
    {
        CDevicesWidget page;
        QPushButton *remove = ShownDeleteButton(page);
        QVERIFY(remove);
        QCOMPARE(FrameMismatches(remove, QStringLiteral("/Devices/RowDelete.png")), 0);
    }

    // Each skin's sheet gives the row buttons that skin's pictures, also when it is set on a page
    // already open.
    void rowButtonsFollowTheSkinOfTheSheet()
    {
        CDevicesWidget page;
        QPushButton *remove = ShownDeleteButton(page);
        QVERIFY(remove);
        for (int skin : {1, 2, 1}) {
            WidgetSkin::Use(skin);
            const CAppContext *context = CAppContext::GetInstance();
            page.setStyleSheet(AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/devicessheet.qss"),
                                                     context->m_strResourceDir));
            QCOMPARE(FrameMismatches(remove, QStringLiteral("/Devices/RowDelete.png")), 0);
            // The skins' pictures differ, so the other skin's would not pass.
            WidgetSkin::Use(3 - skin);
            QVERIFY(FrameMismatches(remove, QStringLiteral("/Devices/RowDelete.png")) > 0);
        }
        WidgetSkin::Use(2);
    }

    // The ids and button pointers stay out of the roles the views and delegates read.
    void rowDataLeavesQtsRolesAlone()
    {
        CDevicesWidget page;
        const CDeviceTableView *all = page.tableAll();
        for (int row = 0; row < all->rowCount(); ++row)
            for (int column = 0; column < all->columnCount(); ++column)
                for (int role : {int(Qt::WhatsThisRole), int(Qt::FontRole)})
                    QVERIFY2(!all->model()->index(row, column).data(role).isValid(),
                             qPrintable(QStringLiteral("row %1 column %2 role %3").arg(row).arg(column).arg(role)));
    }

    void rowsAndCountsFollowTheMainWindow()
    {
        CDevicesWidget page;
        CDataCenter *center = CDataCenter::GetInstance();
        CDeviceTableView *all = page.tableAll();

        // Added: one row at the end; the online count is left alone.
        EditDevice(Dome, [](DEVICE_INFO &d) { d.loginState = 11; });
        DEVICE_INFO added;
        added.Clear();
        qstrcpy(added.DevName, "Porch");
        qstrcpy(added.Adress, "10.0.0.50");
        added.Port = 554;
        added.DevType = 2;
        added.DevFac = 3;
        QCOMPARE(m_window.AddDevice(added), 0);
        QCOMPARE(Column(all, CDevicesWidget::COL_NAME), (QStringList{"NVR", "10.0.0.3", "Dome", "Porch"}));
        QCOMPARE(page.allCount()->text(), QStringLiteral("4"));
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("0"));
        const int porch =
            int(all->model()->index(3, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toLongLong());

        // Logged in: the row shows online, the counts follow the state codes.
        EditDevice(porch, [](DEVICE_INFO &d) {
            d.loginHandle = 7;
            d.loginState = 11;
        });
        emit m_window.broadcasts->sig_LoginDevice(porch);
        QCOMPARE(State(all, 3), QStringLiteral("Online"));
        QVERIFY(LoginButton(all, 3)->isChecked());
        QCOMPARE(LoginButton(all, 3)->toolTip(), QStringLiteral("Log Out"));
        QVERIFY(ConfigButton(all, 3)->isEnabled());
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("2"));

        // Updated in place: new texts, same row.
        EditDevice(porch, [](DEVICE_INFO &d) {
            qstrcpy(d.DevName, "Front porch");
            d.OrgID = 2;
            d.loginState = 3;
        });
        emit m_window.broadcasts->sig_UpdateDevice(porch);
        QCOMPARE(all->text(3, CDevicesWidget::COL_NAME), QStringLiteral("Front porch"));
        QCOMPARE(all->text(3, CDevicesWidget::COL_GROUP), QStringLiteral("Site"));
        // The login handle makes it online, but it counts by its state code only.
        QCOMPARE(State(all, 3), QStringLiteral("Online"));
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("1"));

        // Logged out.
        EditDevice(porch, [](DEVICE_INFO &d) {
            d.loginHandle = 0;
            d.loginState = 0;
        });
        emit m_window.broadcasts->sig_LogoutDevice(porch, 2);
        QCOMPARE(State(all, 3), QStringLiteral("Offline"));
        QVERIFY(!LoginButton(all, 3)->isChecked());
        QVERIFY(!ConfigButton(all, 3)->isEnabled());

        // Deleted: signalled before the data center lets it go.
        emit m_window.broadcasts->sig_DelDevice(Recorder, Floor);
        center->DeleteDevice(Recorder);
        QCOMPARE(Column(all, CDevicesWidget::COL_NAME), (QStringList{"10.0.0.3", "Dome", "Front porch"}));
        QCOMPARE(page.allCount()->text(), QStringLiteral("3"));
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("1"));

        // A device that is gone changes no row.
        emit m_window.broadcasts->sig_UpdateDevice(Recorder);
        emit m_window.broadcasts->sig_DelDevice(Recorder, Floor);
        emit m_window.broadcasts->sig_AddDevice(Recorder);
        QCOMPARE(all->rowCount(), 3);

        // A group change refills; row numbers run from 1 again.
        emit m_window.broadcasts->sig_EditGroupOrg(2);
        QCOMPARE(Column(all, CDevicesWidget::COL_NAME), (QStringList{"10.0.0.3", "Dome", "Front porch"}));
        all->grab();
        QCOMPARE(Column(all, CDevicesWidget::COL_NO), (QStringList{"1", "2", "3"}));
    }

    void stateTextsOfTheCloudTables()
    {
        // Built with state 10 and a login handle: online; after an update: the error text.
        EditDevice(Venn, [](DEVICE_INFO &d) {
            d.loginState = 10;
            d.loginHandle = 5;
        });
        EditDevice(Olvar, [](DEVICE_INFO &d) {
            d.loginState = 11;
            d.loginHandle = 0;
        });
        CAppContext::GetInstance()->m_nP2p = 0x30;
        CDevicesWidget page;
        QCOMPARE(State(page.tableVenn(), 0), QStringLiteral("Online"));
        QCOMPARE(State(page.tableOlvar(), 0), QStringLiteral("Offline"));
        emit m_window.broadcasts->sig_UpdateDevice(Venn);
        QCOMPARE(State(page.tableVenn(), 0), QStringLiteral("Offline (Unknown error)"));
        // Cloud rows are in neither count.
        QCOMPARE(page.allCount()->text(), QStringLiteral("3"));
        // The Vennel account login shows the table and lets the add dialog offer P2P_V6.
        page.slot_LoginSuccess();
        QCOMPARE(page.vennPages()->currentIndex(), 1);
        QVERIFY(CAppContext::GetInstance()->m_bCloudLogin);
    }

    void configButtonFollowsItsRule()
    {
        // Logged in over P2P_V1 without the login flag: no configuration.
        EditDevice(Recorder, [](DEVICE_INFO &d) {
            d.loginHandle = 3;
            d.bIp = 3;
            d.LoginInfo32 = 0;
        });
        EditDevice(Camera, [](DEVICE_INFO &d) {
            d.loginHandle = 4;
            d.LoginInfo36 = 5;
        });
        EditDevice(Dome, [](DEVICE_INFO &d) {
            d.loginHandle = 4;
            d.LoginInfo36 = 2;
        });
        CDevicesWidget page;
        QVERIFY(!ConfigButton(page.tableAll(), 0)->isEnabled());
        QVERIFY(ConfigButton(page.tableAll(), 1)->isEnabled());
        QVERIFY(!ConfigButton(page.tableAll(), 2)->isEnabled());
        CAppContext::GetInstance()->m_nMenuRights = 0x80;
        CDevicesWidget noRight;
        QVERIFY(ConfigButton(noRight.tableAll(), 1)->isHidden());
    }

    void checkAllHeaderHasThreeStates()
    {
        CDevicesWidget page;
        CDeviceTableView *all = page.tableAll();
        CCheckBoxHeaderView *header = page.checkHeader();
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(header->checkState(), int(Qt::Unchecked));
        Tick(all, 0, true);
        QCOMPARE(header->checkState(), int(Qt::PartiallyChecked));
        Tick(all, 1, true);
        Tick(all, 2, true);
        QCOMPARE(header->checkState(), int(Qt::Checked));
        for (int row = 0; row < 3; ++row)
            Tick(all, row, false);
        QCOMPARE(header->checkState(), int(Qt::Unchecked));
        // A change in another column leaves it alone.
        Tick(all, 1, true);
        EditDevice(Recorder, [](DEVICE_INFO &d) { qstrcpy(d.DevName, "renamed"); });
        emit m_window.broadcasts->sig_UpdateDevice(Recorder);
        QCOMPARE(all->text(0, CDevicesWidget::COL_NAME), QStringLiteral("renamed"));
        QCOMPARE(header->checkState(), int(Qt::PartiallyChecked));

        // A press on the box from partly checked ticks every row, a second one unticks them; the
        // rows are written with one change for the lot, not one a row.
        QSignalSpy changes(all->model(), &QAbstractItemModel::dataChanged);
        PressHeader(page, CDevicesWidget::COL_NO);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(header->checkState(), int(Qt::Checked));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(CheckOf(all, row), Qt::Checked);
        PressHeader(page, CDevicesWidget::COL_NO);
        QCOMPARE(header->checkState(), int(Qt::Unchecked));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(CheckOf(all, row), Qt::Unchecked);
    }

    void addressesSortNumerically()
    {
        CDevicesWidget page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CDeviceTableView *all = page.tableAll();
        PressHeader(page, CDevicesWidget::COL_ADDRESS);
        const QStringList first = Column(all, CDevicesWidget::COL_ADDRESS);
        PressHeader(page, CDevicesWidget::COL_ADDRESS);
        const QStringList second = Column(all, CDevicesWidget::COL_ADDRESS);
        const QStringList ascending{"2.0.0.1", "10.0.0.3", "192.168.1.20"};
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        // One click gives one order, the next the other.
        QVERIFY2((first == ascending && second == descending) || (first == descending && second == ascending),
                 qPrintable(first.join(',') + " / " + second.join(',')));
        // The row numbers run from the top after a sort.
        all->grab();
        QCOMPARE(Column(all, CDevicesWidget::COL_NO), (QStringList{"1", "2", "3"}));
        // The check column and the operation column do not sort.
        const QStringList before = Column(all, CDevicesWidget::COL_NAME);
        PressHeader(page, CDevicesWidget::COL_OPERATION);
        QCOMPARE(Column(all, CDevicesWidget::COL_NAME), before);
        QVERIFY(!page.checkHeader()->isSortIndicatorShown());
    }

    // Thousands of rows sorted by name: a login reaches the row of its device, the row buttons
    // are made only for the rows in view and follow the sort, and a click on the box of a row far
    // down ticks that device, which the toolbar's Delete then deletes.
    void largeListFollowsItsDevicesAfterASort()
    {
        const int cameras = 6000;
        m_dir = Start(WithCameras(cameras));
        QVERIFY(m_dir);
        CDevicesWidget page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CDeviceTableView *all = page.tableAll();
        QCOMPARE(all->rowCount(), cameras + 3);
        PressHeader(page, CDevicesWidget::COL_NAME);
        const QStringList names = Column(all, CDevicesWidget::COL_NAME);
        QStringList ordered = names;
        std::sort(ordered.begin(), ordered.end());
        if (names.first() != ordered.first())
            std::reverse(ordered.begin(), ordered.end());
        QCOMPARE(names, ordered);

        const int camera = 100 + 1234;
        EditDevice(camera, [](DEVICE_INFO &d) {
            d.loginHandle = 7;
            d.loginState = 11;
        });
        emit m_window.broadcasts->sig_LoginDevice(camera);
        const int row = names.indexOf(QStringLiteral("cam 1234"));
        QVERIFY(row > 0);
        QStringList states;
        for (int r = row - 1; r <= row + 1; ++r)
            states << State(all, r);
        QCOMPARE(states, (QStringList{"Offline", "Online", "Offline"}));
        QTRY_COMPARE(page.onlineCount()->text(), QStringLiteral("1"));
        all->scrollTo(all->model()->index(row, 0));
        QTRY_VERIFY(all->cellWidget(row, CDevicesWidget::COL_OPERATION));
        QVERIFY(LoginButton(all, row)->isChecked());
        QVERIFY(!LoginButton(all, row + 1)->isChecked());
        const int buttons = all->viewport()->findChildren<QPushButton *>(QStringLiteral("btnLogin")).size();
        QVERIFY2(buttons > 0 && buttons < 100, qPrintable(QString::number(buttons)));

        const int far = 5000;
        const int ticked = all->model()->index(far, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toInt();
        QCOMPARE(names.at(far), QStringLiteral("cam %1").arg(ticked - 100, 4, 10, QLatin1Char('0')));
        Tick(all, far, true);
        QCOMPARE(page.checkHeader()->checkState(), int(Qt::PartiallyChecked));
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        page.findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(m_window.deleted, QList<int>{ticked});
        QCOMPARE(all->rowCount(), cameras + 2);
        QVERIFY(!Column(all, CDevicesWidget::COL_NAME).contains(names.at(far)));
        m_window.deleted.clear();
    }

    // A long list counts once for a burst of logins, not once a login (each count walks every row);
    // the count still takes in a device whose state changed untold.
    void longListCountsOnceForABurstOfLogins()
    {
        const int cameras = 2100, logins = 300;
        m_dir = Start(WithCameras(cameras));
        QVERIFY(m_dir);
        CDevicesWidget page;
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("0"));
        const auto online = [](DEVICE_INFO &d) {
            d.loginHandle = 7;
            d.loginState = 11;
        };
        EditDevice(Dome, online);
        for (int i = 0; i < logins; ++i) {
            EditDevice(100 + i, online);
            emit m_window.broadcasts->sig_LoginDevice(100 + i);
        }
        // The rows show their logins at once; the count follows once, for the whole burst.
        QCOMPARE(State(page.tableAll(), page.FindAllRow(100 + logins - 1)), QStringLiteral("Online"));
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("0"));
        QTRY_COMPARE(page.onlineCount()->text(), QString::number(logins + 1));

        EditDevice(100, [](DEVICE_INFO &d) {
            d.loginHandle = 0;
            d.loginState = 0;
        });
        emit m_window.broadcasts->sig_LogoutDevice(100, Site);
        QTRY_COMPARE(page.onlineCount()->text(), QString::number(logins));
    }

    // Each column takes its share of the page; on a narrow page one whose heading needs more keeps
    // the heading whole and the table scrolls.
    void columnsFollowThePageWidthAndKeepTheirHeadings_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("numberColumn"); // a short heading: its share
        QTest::newRow("wide") << 1600 << 160;
        QTest::newRow("a small screen") << 1000 << 100;
        QTest::newRow("narrow") << 600 << 60;
    }
    void columnsFollowThePageWidthAndKeepTheirHeadings()
    {
        QFETCH(int, width);
        QFETCH(int, numberColumn);
        const QList<double> shares{0.10, 0.12, 0.12, 0.07, 0.07, 0.07, 0.15, 0.09, 0.10, 0.12};
        CDevicesWidget page;
        page.show();
        page.tabWidgetFrame()->resize(width, 400);
        page.SetColumnWidths();
        for (CDeviceTableView *table : {page.tableAll(), page.tableOlvar()}) {
            const QHeaderView *header = table->horizontalHeader();
            for (int column = 0; column < header->count(); ++column) {
                const QString heading = table->model()->headerData(column, Qt::Horizontal).toString();
                QVERIFY2(header->fontMetrics().horizontalAdvance(heading) < table->columnWidth(column),
                         qPrintable(QStringLiteral("%1 at %2").arg(heading).arg(width)));
            }
        }
        for (int column = 0; column < shares.size(); ++column)
            QVERIFY(page.tableAll()->columnWidth(column) >= int(width * shares[column]));
        QCOMPARE(page.tableAll()->columnWidth(0), numberColumn);
    }
};

QTEST_MAIN(TestDevicesWidget)
#include "TestDevicesWidget.moc"
