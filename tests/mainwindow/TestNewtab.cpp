/*
 * Checks the start page CNewtab: which tiles stay shown for a menu-rights mask, that clicking a
 * tile emits sig_TabOpen with that tile's tab type, that clicks on hidden tiles emit nothing, and
 * how hovering fills the three group description labels. Each test builds its own page from
 * CAppContext's m_nMenuRights. cleanup puts the mask back to 0xFFFF after every test, so only the
 * rows that set it see anything else.
 */
#include <QtTest>

#include "TabFixture.h"
#include "mainwindow/CNewtab.h"
#include "widgets/CPictureToolButton.h"

// Registered so QSignalSpy can store a tab_type argument and value<tab_type>() can read it back.
Q_DECLARE_METATYPE(tab_type)

class TestNewtab : public QObject
{
    Q_OBJECT

    static QStringList shownTiles(const CNewtab &page)
    {
        QStringList names;
        for (CPictureToolButton *tile : page.findChildren<CPictureToolButton *>()) {
            // isHidden rather than isVisible, since these pages are never shown and isVisible
            // would be false for every tile. Sorting makes the comparison ignore findChildren
            // order.
            if (!tile->isHidden())
                names << tile->objectName();
        }
        names.sort();
        return names;
    }
    static void hover(QWidget *w, bool in)
    {
        // A bare Enter or Leave event, sent straight to the widget, needs no real pointer and
        // works on a page that is not shown.
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<tab_type>("tab_type");
        QVERIFY(TabFixture::Setup(1));
    }
    void cleanup() { CAppContext::GetInstance()->m_nMenuRights = 0xFFFF; }

    void tilesFollowMenuRights_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("none") << 0 << QStringList();
        QTest::newRow("all sixteen bits")
            << 0xFFFF
            << QStringList({"Device", "DevideCFG", "Event", "LiveView", "Log", "Playback", "TourTask", "User"});
        // For example, 0x8004 shows exactly two of the eight tiles that 0xFFFF shows.
        QTest::newRow("live view and users") << (0x8000 | 0x4) << QStringList({"LiveView", "User"});
        // Eight set bits that belong to no shown tile leave the page empty.
        QTest::newRow("rights of pages without a tile")
            << (0x1000 | 0x800 | 0x400 | 0x200 | 0x20 | 0x8 | 0x2 | 0x1) << QStringList();
        QTest::newRow("search group") << (0x4000 | 0x100) << QStringList({"Log", "Playback"});
    }
    void tilesFollowMenuRights()
    {
        QFETCH(int, rights);
        QFETCH(QStringList, tiles);
        CAppContext::GetInstance()->m_nMenuRights = rights;
        CNewtab page;
        QCOMPARE(shownTiles(page), tiles);
        // The group titles stay, tiles or not.
        const QStringList titles = {"lable_Operation_title", "label_Seach_title", "label_Configration_title"};
        const QStringList keys = {"NewTab.Operation", "NewTab.Seach", "NewTab.Configration"};
        for (int i = 0; i < titles.size(); ++i) {
            auto *label = page.findChild<QLabel *>(titles[i]);
            QVERIFY(label && !label->isHidden());
            QCOMPARE(label->text(), CInitLanguage::GetInstance()->translate(keys[i]));
            // This fails if the label kept the raw key, which would mean the translation was not
            // found.
            QVERIFY(label->text() != keys[i]);
        }
    }

    void tileEmitsItsPageType_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("type");
        QTest::newRow("live view") << "LiveView" << int(TAB_LIVEVIEW);
        QTest::newRow("event") << "Event" << int(TAB_EVENT);
        QTest::newRow("playback") << "Playback" << int(TAB_PLAYBACK);
        QTest::newRow("log") << "Log" << int(TAB_LOG);
        QTest::newRow("device cfg") << "DevideCFG" << int(TAB_DEVICECFG);
        QTest::newRow("user") << "User" << int(TAB_USER);
        QTest::newRow("devices") << "Device" << int(TAB_DEVICES);
        QTest::newRow("tour and task") << "TourTask" << int(TAB_TOURTASK);
    }
    void tileEmitsItsPageType()
    {
        QFETCH(QString, tile);
        QFETCH(int, type);
        CNewtab page;
        // The page is sized and shown so the mouse click lands on a visible, laid-out button.
        page.resize(955, 722);
        page.show();
        QSignalSpy opened(&page, &CNewtab::sig_TabOpen);
        auto *button = page.findChild<CPictureToolButton *>(tile);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(int(opened[0][0].value<tab_type>()), type);
        QVERIFY(page.isVisible()); // the start page itself opens nothing
    }

    void hiddenTilesNeverEmit()
    {
        CNewtab page;
        QSignalSpy opened(&page, &CNewtab::sig_TabOpen);
        // These tiles exist as children but are hidden. click() reaches them directly, so no mouse
        // hit-test filters the clicks out.
        for (const char *tile :
             {"VideoWall", "Intercom", "Access", "PeopleCounting", "E_Map", "EventConfig", "RecordPlan"})
            page.findChild<CPictureToolButton *>(QString::fromLatin1(tile))->click();
        QCOMPARE(opened.count(), 0);
    }

    void descriptionFollowsTheMouse()
    {
        CNewtab page;
        auto *live = page.findChild<CPictureToolButton *>(QStringLiteral("LiveView"));
        auto *event = page.findChild<CPictureToolButton *>(QStringLiteral("Event"));
        auto *user = page.findChild<CPictureToolButton *>(QStringLiteral("User"));
        const QString tr = CInitLanguage::GetInstance()->translate(
            QStringLiteral("NewTab.Real-time display device upload alarm information."));
        hover(live, true);
        QVERIFY(!page.HoverLabel(0)->text().isEmpty());
        // No Leave is sent for LiveView first. The group-0 label must switch straight to Event's
        // text.
        hover(event, true); // straight onto the next tile: the second description
        QCOMPARE(page.HoverLabel(0)->text(), tr);
        hover(user, true);
        QVERIFY(!page.HoverLabel(2)->text().isEmpty());
        // User's description goes to label 2, while label 0 keeps Event's text from the earlier
        // Enter.
        QCOMPARE(page.HoverLabel(0)->text(), tr); // the other lines keep theirs
        // A single Leave clears every group's label, not only User's.
        hover(user, false);
        for (int group = 0; group < 3; ++group)
            QVERIFY(page.HoverLabel(group)->text().isEmpty());
    }
};

QTEST_MAIN(TestNewtab)
#include "TestNewtab.moc"
