/*
 * Checks CAppContext's image helpers on files written into one AppTree that all tests of the class
 * share. They cover cutting one frame from a horizontal or vertical strip, loading tree icons and
 * tab images from the skin folder, and drawing tab captions on a tile. strip() paints each frame
 * in its own colour, so the colour of a cut frame shows which frame was taken. Tests that load a
 * language release it before they end.
 */
#include <QPainter>
#include <QtTest>

#include "AppTree.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

namespace {
// Frame i filled with a colour of its own so the cut can be checked.
QImage strip(int count, int frameW, int frameH, bool vertical)
{
    QImage img(vertical ? frameW : frameW * count, vertical ? frameH * count : frameH, QImage::Format_RGB32);
    QPainter p(&img);
    for (int i = 0; i < count; ++i) {
        // Frame i gets (40i, 255-40i, 7): frame 1 is (40, 215, 7) and frame 2 is (80, 175, 7). The
        // values stay within 0 to 255 up to frame 6.
        const QColor c(40 * i, 255 - 40 * i, 7);
        if (vertical)
            p.fillRect(0, frameH * i, frameW, frameH, c);
        else
            p.fillRect(frameW * i, 0, frameW, frameH, c);
    }
    return img;
}
}

class TestAppImages : public QObject
{
    Q_OBJECT
    AppTree m_tree;

private slots:
    void horizontalStrip()
    {
        const QString path = m_tree.path("strip.png");
        QVERIFY(strip(4, 50, 20, false).save(path));
        // A 200-pixel strip of 4 frames cuts into 50-pixel frames, and index 2 starts at x = 100.
        // Both corners showing frame 2's colour proves that no neighbour's pixels were taken.
        const QPixmap frame = CAppContext::GetStripPixmap(path, 4, 2);
        QCOMPARE(frame.size(), QSize(50, 20));
        QCOMPARE(frame.toImage().pixelColor(0, 0), QColor(80, 175, 7));
        QCOMPARE(frame.toImage().pixelColor(49, 19), QColor(80, 175, 7));
    }

    void verticalStrip()
    {
        const QString path = m_tree.path("vstrip.png");
        QVERIFY(strip(3, 30, 10, true).save(path));
        // A 30-pixel-high strip of 3 frames gives 10-row frames, and index 1 covers rows 10 to 19
        // in frame 1's colour.
        const QPixmap frame = CAppContext::GetStripPixmapV(path, 3, 1);
        QCOMPARE(frame.size(), QSize(30, 10));
        QCOMPARE(frame.toImage().pixelColor(29, 0), QColor(40, 215, 7));
    }

    // An empty path, a frame count of 0 and a missing file each give a null pixmap.
    void nullPixmapCases()
    {
        QVERIFY(CAppContext::GetStripPixmap("", 4, 0).isNull());
        QVERIFY(CAppContext::GetStripPixmap(m_tree.path("strip.png"), 0, 0).isNull());
        QVERIFY(CAppContext::GetStripPixmapV(m_tree.path("missing.png"), 2, 0).isNull());
    }

    // Only four icon files are written, so most of the 14 loaded icons come from missing files.
    // Those still exist as icons, but their pixmaps are null. A second LoadImages still leaves 14,
    // so the list is refilled rather than appended to.
    void treeIconsAndTabImages()
    {
        QVERIFY(m_tree.write("Organization/Config.ini", "[style]\nstyle=1\n"));
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        m_tree.mkdir("ResourcesBlank/TreeIcon");
        for (const char *name : {"Group", "DVROnline", "CameraMonitor", "AlarmOut"})
            QVERIFY(icon.save(m_tree.path(QString("ResourcesBlank/TreeIcon/%1.png").arg(name))));
        QDir().mkpath(m_tree.path("ResourcesBlank/TabImages"));
        QVERIFY(icon.save(m_tree.path("ResourcesBlank/TabImages/close_pass.png")));

        CAppContext ctx(m_tree.bin());
        QCOMPARE(ctx.GetTreeIconPath("Group"), ctx.m_strResourceDir + "/TreeIcon/Group.png");
        QVERIFY(!ctx.GetTreeIcon(0, 0)); // nothing loaded yet
        ctx.LoadImages();
        QCOMPARE(ctx.m_listTreeIcons.size(), 14);
        // The index table maps a node kind and state to a slot in the icon list: [4][0] is 12,
        // [4][1] is 11 and [5][1] is 13.
        QCOMPARE(ctx.m_nTreeIconIndex[4][0], 12);
        QCOMPARE(ctx.m_nTreeIconIndex[4][1], 11);
        QCOMPARE(ctx.m_nTreeIconIndex[5][1], 13);
        QVERIFY(ctx.GetTreeIcon(2, 0) != ctx.GetTreeIcon(2, 2)); // same file, separate objects
        QVERIFY(!ctx.GetTreeIcon(0, 0)->isNull());
        QVERIFY(ctx.GetTreeIcon(3, 0)->pixmap(16).isNull()); // file missing: null icon
        QVERIFY(!ctx.GetTreeIcon(0, 1));                     // never filled
        QVERIFY(!ctx.GetTreeIcon(6, 0));
        QCOMPARE(ctx.m_imgClosePass.size(), QSize(16, 16));
        QVERIFY(ctx.m_imgClose.isNull());
        ctx.LoadImages();
        QCOMPARE(ctx.m_listTreeIcons.size(), 14);
    }

    void tabTileAndItsFont()
    {
        const QString path = m_tree.path("tile.png");
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path));
        // A 200×100 image yields a 100×50 tile, half its size in each direction.
        const QPixmap tile = CAppContext::MakeTabPixmap(path, "Live");
        QCOMPARE(tile.size(), QSize(100, 50));
        QVERIFY(CAppContext::TabCaptionFont().family() != "Arial"); // no language: the first one

        AppTree tree;
        QVERIFY(tree.write("Language/a.ini", "[Info]\nLanguage=Chinese\n"));
        QVERIFY(tree.write("Language/b.ini", "[Info]\nLanguage=English\n"));
        QVERIFY(tree.write("Organization/Config.ini", "[System]\nLanguage=English\n"));
        // With two languages listed and English chosen in Config.ini, the caption font becomes
        // Arial at 10 points.
        CInitLanguage::GetInstance()->refreshLists(tree.bin());
        CInitLanguage::GetInstance()->init(tree.bin() + "/../Organization/Config.ini");
        QCOMPARE(CAppContext::TabCaptionFont().family(), QString("Arial"));
        QCOMPARE(CAppContext::TabCaptionFont().pointSize(), 10);
        CInitLanguage::release();
    }

    // A long caption used to run into the tab's slanted edges; it is set smaller instead (and one
    // too long for the smallest size is cut short).
    void tabCaptionKeepsClearOfTheEdges_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("short") << "Log";
        QTest::newRow("two words") << "Tour & Task";
        QTest::newRow("long") << "Device Configuration";
        QTest::newRow("too long") << "Device Configuration and Record Plan";
    }
    // The source is fully transparent, so any pixel with alpha in rows 44 to 63 is caption ink.
    // Its leftmost and rightmost columns must stay TAB_CAPTION_MARGIN away from both sides,
    // including the caption too long to fit.
    void tabCaptionKeepsClearOfTheEdges()
    {
        QFETCH(QString, caption);
        const QString path = m_tree.path("clear.png");
        QImage clear(100, 64, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QVERIFY(clear.save(path));
        const QImage tile = CAppContext::MakeTabPixmap(path, caption).toImage();
        QCOMPARE(tile.size(), QSize(100, 64));
        int left = tile.width(), right = -1;
        for (int y = 44; y < 64; ++y)
            for (int x = 0; x < tile.width(); ++x)
                if (qAlpha(tile.pixel(x, y)) != 0) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        QVERIFY2(right >= 0, "no caption drawn");
        QVERIFY2(left >= CAppContext::TAB_CAPTION_MARGIN && right < 100 - CAppContext::TAB_CAPTION_MARGIN,
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));
    }
};

// Pixmaps, painting and fonts need a GUI application object, which QTEST_MAIN provides.
QTEST_MAIN(TestAppImages)
#include "TestAppImages.moc"
