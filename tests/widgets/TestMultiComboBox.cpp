// The check-item combo box: each item's state and picture, and presses on the icon column that tick
// an item instead of opening or closing the list.
#include <QtTest>

#include "app/CAppContext.h"
#include "widgets/CMultiComboBox.h"

#include <QAbstractItemView>
#include <QImage>
#include <QTemporaryDir>

namespace {
const QRgb kTicked = qRgb(0, 200, 0);
const QRgb kUnticked = qRgb(200, 0, 0);

// The colour of an item's picture: the test's pictures are plain green (ticked) and red (unticked).
QRgb IconColour(const CMultiComboBox &box, int index)
{
    const QIcon icon = box.itemIcon(index);
    return icon.isNull() ? 0 : icon.pixmap(8, 8).toImage().pixel(4, 4);
}
} // namespace

class TestMultiComboBox : public QObject
{
    Q_OBJECT

    QTemporaryDir m_resources;

    // Three items, the middle one ticked, shown at a known place.
    static void Fill(CMultiComboBox &box)
    {
        box.addCheckItem(QStringLiteral("Motion"), false);
        box.addCheckItem(QStringLiteral("Video loss"), true);
        box.addCheckItem(QStringLiteral("Tamper"), false);
        box.resize(200, 24);
        box.move(100, 100);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
    }

    static QList<bool> States(const CMultiComboBox &box)
    {
        QList<bool> states;
        for (int i = 0; i < box.count(); ++i) {
            states << box.itemData(i).toBool();
            // The picture always shows the state.
            if (IconColour(box, i) != (states.last() ? kTicked : kUnticked))
                return {};
        }
        return states;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_resources.path()).mkpath(QStringLiteral("Dialog")));
        for (auto picture : {std::make_pair("Checked.png", kTicked), std::make_pair("Unchecked.png", kUnticked)}) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(picture.second);
            QVERIFY(image.save(m_resources.filePath(QStringLiteral("Dialog/") + QLatin1String(picture.first))));
        }
        CAppContext::GetInstance()->m_strResourceDir = m_resources.path();
    }

    void itemsKeepTheirStateAndPicture()
    {
        CMultiComboBox box;
        Fill(box);
        QCOMPARE(box.itemText(1), QString("Video loss"));
        QCOMPARE(States(box), (QList<bool>{false, true, false}));
        box.toggleItem(1);
        box.toggleItem(2);
        QCOMPARE(States(box), (QList<bool>{false, false, true}));
        box.toggleItem(3); // no such item
        box.toggleItem(-1);
        QCOMPARE(States(box), (QList<bool>{false, false, true}));
    }

    // A press on the closed box's icon ticks the current item and leaves the list closed; any
    // other press opens the list as usual.
    void pressOnTheClosedBox_data()
    {
        QTest::addColumn<bool>("onIcon");
        QTest::newRow("on the icon") << true;
        QTest::newRow("on the text") << false;
    }
    void pressOnTheClosedBox()
    {
        QFETCH(bool, onIcon);
        CMultiComboBox box;
        Fill(box);
        box.setCurrentIndex(2);
        const int x = onIcon ? box.iconSize().width() : box.iconSize().width() + 40;
        QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(x, 12));
        QCOMPARE(States(box), (QList<bool>{false, true, onIcon}));
        QCOMPARE(box.view()->isVisible(), !onIcon);
        box.QComboBox::hidePopup();
    }

    // A row chosen in the open list on its icon is ticked and the list stays open for the next;
    // a row chosen on its text is only made current, and the list closes.
    void chooseInTheOpenList_data()
    {
        QTest::addColumn<bool>("onIcon");
        QTest::newRow("on the icon") << true;
        QTest::newRow("on the text") << false;
    }
    void chooseInTheOpenList()
    {
        QFETCH(bool, onIcon);
        CMultiComboBox box;
        Fill(box);
        box.showPopup();
        QAbstractItemView *list = box.view();
        QTRY_VERIFY(list->isVisible());
        const QRect row = list->visualRect(box.model()->index(0, 0));
        const int xInBox = onIcon ? box.iconSize().width() / 2 : box.iconSize().width() + 40;
        const QPoint global(box.mapToGlobal(QPoint(xInBox, 0)).x(), list->viewport()->mapToGlobal(row.center()).y());
        QCursor::setPos(global);
        const QPoint at = list->viewport()->mapFromGlobal(global);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(States(box), (QList<bool>{onIcon, true, false}));
        QCOMPARE(list->isVisible(), onIcon);
        QCOMPARE(box.currentIndex(), 0);
        if (onIcon) {
            // The next row, in the same opening.
            const QRect next = list->visualRect(box.model()->index(2, 0));
            QCursor::setPos(QPoint(global.x(), list->viewport()->mapToGlobal(next.center()).y()));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->viewport()->mapFromGlobal(QCursor::pos()));
            QCOMPARE(States(box), (QList<bool>{true, true, true}));
            QVERIFY(list->isVisible());
        }
    }
};

QTEST_MAIN(TestMultiComboBox)
#include "TestMultiComboBox.moc"
