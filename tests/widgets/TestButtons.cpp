/*
 * Exercises the project's buttons and double-click widgets by what they draw and signal.
 * initTestCase writes small PNG strips to a temporary directory: one strip of four 8-pixel frames
 * and three rows of four 18-pixel frames, each frame in a distinct hue, so that one sampled pixel
 * tells which frame of which strip is shown. shownFrame and stripShown do that sampling, and hover
 * sends bare Enter and Leave events. Each test drives presses, hovers, checked and enabled states
 * or style sheets, then compares the sampled frame, the font, the focus policy or the counted
 * signals; cleanup puts skin 1 back after each test.
 */
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/CDoubleButton.h"
#include "widgets/CDoubleLabel.h"
#include "widgets/CIconButton.h"
#include "widgets/CPictureToolButton.h"
#include "widgets/CPushButton.h"
#include "widgets/CStripButton.h"

#include <QHBoxLayout>
#include <QPainter>

class TestButtons : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the 32x8 strip, where frame i covers x from 8*i to 8*i+7 and is filled with
    // frameColour(i).
    QString m_strip;
    // Strips for the strip button, each frame in a colour of its own: a button's own, its checked
    // one and another sheet's.
    QString m_rowStrips[3];
    // Hue steps of 30 degrees over strip*4+frame give twelve distinct colours; for example, strip
    // 1 frame 2 is index 6, hue 180.
    static QColor rowColour(int strip, int frame) { return QColor::fromHsv((strip * 4 + frame) * 30, 255, 255); }
    // Frame i of the strip is filled with this colour.
    static QColor frameColour(int i) { return QColor::fromHsv(i * 80, 255, 255); }

    // Renders the icon at 8x8 and reads its centre pixel; returns the index of the frame colour it
    // matches, or -1 when none matches.
    static int shownFrame(const CIconButton &button)
    {
        const QImage icon = button.icon().pixmap(QSize(8, 8)).toImage();
        for (int i = 0; i < 4; ++i) {
            if (icon.pixel(4, 4) == frameColour(i).rgb())
                return i;
        }
        return -1;
    }
    // The strip and frame whose colour a strip button shows: "own:2", "checked:0", or "none".
    static QString stripShown(QPushButton *button)
    {
        // Samples the centre of a grab of the whole button, so the result reflects what the style
        // sheet actually painted.
        const QColor shown = button->grab().toImage().pixelColor(button->width() / 2, button->height() / 2);
        const char *names[] = {"own", "checked", "other"};
        for (int strip = 0; strip < 3; ++strip)
            for (int frame = 0; frame < 4; ++frame)
                if (shown.rgba() == rowColour(strip, frame).rgba())
                    return QStringLiteral("%1:%2").arg(QLatin1String(names[strip])).arg(frame);
        return QStringLiteral("none");
    }
    QString stripSheet(const QString &strip) const
    {
        // Only the own strip varies between sheets, and the checked strip is always the second row
        // image, so the own, checked and replacement strips stay distinguishable.
        return QStringLiteral("QPushButton#row { background: transparent; border: none; padding: 0px; "
                              "qproperty-strip: url(%1); qproperty-checkedStrip: url(%2); }")
            .arg(strip, m_rowStrips[1]);
    }

    static void hover(QWidget &w, bool in)
    {
        // A synthetic event that moves no cursor, so only the widget's own enter and leave
        // handling runs.
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(&w, &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(WidgetSkin::Setup(1));
        QImage strip(32, 8, QImage::Format_RGB32);
        QPainter painter(&strip);
        for (int i = 0; i < 4; ++i)
            painter.fillRect(i * 8, 0, 8, 8, frameColour(i));
        painter.end();
        m_strip = m_dir.filePath(QStringLiteral("strip.png"));
        QVERIFY(strip.save(m_strip));
        for (int s = 0; s < 3; ++s) {
            // Each row is 72x18, four 18-pixel frames, matching the 18x18 strip button below.
            QImage row(72, 18, QImage::Format_RGB32);
            QPainter rowPainter(&row);
            for (int i = 0; i < 4; ++i)
                rowPainter.fillRect(i * 18, 0, 18, 18, rowColour(s, i));
            rowPainter.end();
            m_rowStrips[s] = m_dir.filePath(QStringLiteral("row%1.png").arg(s));
            QVERIFY(row.save(m_rowStrips[s]));
        }
    }
    // Some tests switch skins with WidgetSkin::Use, so each one starts again from skin 1.
    void cleanup() { WidgetSkin::Use(1); }

    void iconButtonFrames_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<int>("rest");
        // rest is the frame shown with no hover and no press: 0 under skin 1, 3 under skin 2.
        // Hover shows 1 and a press shows 2 under both skins.
        QTest::newRow("skin 1") << 1 << 0;
        QTest::newRow("skin 2") << 2 << 3;
    }
    void iconButtonFrames()
    {
        QFETCH(int, skin);
        QFETCH(int, rest);
        WidgetSkin::Use(skin);
        CIconButton button;
        QCOMPARE(button.frame(), -1); // nothing before an image
        hover(button, true);
        QCOMPARE(button.frame(), -1);
        hover(button, false);
        button.setImage(m_strip);
        QCOMPARE(shownFrame(button), rest);
        hover(button, true);
        QCOMPARE(shownFrame(button), 1);
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(shownFrame(button), 2);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(shownFrame(button), 1);
        hover(button, false);
        QCOMPARE(shownFrame(button), rest);
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(shownFrame(button), rest); // released away from the button
    }

    void disabledIconButtonKeepsItsFrame()
    {
        CIconButton button;
        button.setImage(m_strip);
        // While the button is disabled, hover and press leave the frame at 0.
        button.setEnabled(false);
        hover(button, true);
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(shownFrame(button), 0);
        QTest::mouseRelease(&button, Qt::LeftButton);
        button.setEnabled(true);
        // The hover was still noted: a release now shows the hovered frame.
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(shownFrame(button), 1);
    }

    void checkedIconButtonShowsHoverFrameOnClick()
    {
        CIconButton button;
        button.setCheckable(true);
        button.setImage(m_strip);
        button.click();
        QVERIFY(button.isChecked());
        QCOMPARE(shownFrame(button), 1);
    }

    void pushButtonSignalsOnlyWithId()
    {
        CPushButton button;
        QSignalSpy clicks(&button, &CPushButton::sig_btnClick);
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(button.font().bold());
        QTest::mouseRelease(&button, Qt::LeftButton);
        QVERIFY(!button.font().bold());
        QCOMPARE(clicks.count(), 0);

        // Once the button has an id, press and release each emit sig_btnClick with the id, and 0
        // on press or 1 on release.
        button.setId(7);
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(clicks[0], QVariantList({7, 0}));
        QCOMPARE(clicks[1], QVariantList({7, 1}));
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    }

    void pushButtonCheckedIsBoldUntilPressed()
    {
        CPushButton button;
        button.setChecked(true);
        QVERIFY(button.font().bold());
        QVERIFY(!button.isChecked()); // not checkable: only the font changed
        button.setCheckable(true);
        // With checkable set, emitChecked checks the button and keeps the bold font until the next
        // press and release.
        button.emitChecked(true);
        QVERIFY(button.isChecked());
        QVERIFY(button.font().bold());
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QVERIFY(!button.font().bold());
    }

    void pictureTileWithoutImageDrawsNothing()
    {
        CPictureToolButton tile;
        // Rendering over a transparent image must leave every pixel unchanged while there is no
        // image, even though a caption is set.
        tile.resize(121, 121);
        tile.setText(QStringLiteral("Caption"));
        QImage blank(tile.size(), QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QImage drawn = blank;
        tile.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(drawn, blank);

        tile.setImage(m_strip);
        tile.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        QVERIFY(drawn != blank);
    }

    void pictureIsFittedIntoSeventy()
    {
        QImage tall(20, 80, QImage::Format_RGB32);
        tall.fill(Qt::red);
        const QString path = m_dir.filePath(QStringLiteral("tall.png"));
        QVERIFY(tall.save(path));
        // The 80-pixel height is scaled to 70 and the width follows the aspect ratio: 20*70/80 =
        // 17.5, which gives 17.
        QCOMPARE(CPictureToolButton::TilePicture(path).size(), QSize(17, 70));
    }

    void pictureTileHover()
    {
        CPictureToolButton tile;
        tile.resize(121, 121);
        tile.setImage(m_strip);
        QSignalSpy stay(&tile, &CPictureToolButton::sig_mousestay);
        QSignalSpy leave(&tile, &CPictureToolButton::sig_mouseleave);
        QImage rest(tile.size(), QImage::Format_ARGB32_Premultiplied);
        rest.fill(Qt::transparent);
        QImage hovered = rest;
        tile.render(&rest, QPoint(), QRegion(), QWidget::RenderFlags());
        hover(tile, true);
        QVERIFY(tile.isHovered());
        tile.render(&hovered, QPoint(), QRegion(), QWidget::RenderFlags());
        QVERIFY(hovered != rest); // the background is drawn at once, not after the animation
        hover(tile, false);
        QVERIFY(!tile.isHovered());
        // One enter gives exactly one sig_mousestay and one leave gives exactly one
        // sig_mouseleave.
        QCOMPARE(stay.count(), 1);
        QCOMPARE(leave.count(), 1);
    }

    // The sheet names the strips; the button shows the frame of its look, from the checked strip while
    // checked, and a new sheet's strip once the sheet changes.
    void stripButtonShowsTheFrameOfItsLook()
    {
        QWidget host;
        host.setStyleSheet(stripSheet(m_rowStrips[0]));
        auto *layout = new QHBoxLayout(&host);
        auto *button = new CStripButton;
        button->setObjectName(QStringLiteral("row"));
        button->setFixedSize(18, 18);
        button->setCheckable(true);
        layout->addWidget(button);
        auto *away = new QWidget;
        away->setFixedSize(40, 18);
        layout->addWidget(away);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The look follows underMouse, so real mouse moves are used and QTRY waits until Qt has
        // noticed them.
        QTest::mouseMove(away);
        QTRY_VERIFY(away->underMouse());
        QCOMPARE(stripShown(button), QStringLiteral("own:0"));

        QTest::mouseMove(button);
        QTRY_VERIFY(button->underMouse());
        QCOMPARE(stripShown(button), QStringLiteral("own:1"));
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(stripShown(button), QStringLiteral("own:2"));
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QCOMPARE(stripShown(button), QStringLiteral("checked:1"));
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(stripShown(button), QStringLiteral("checked:2"));
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
        // The click checks the button again, so after moving away the checked strip's resting
        // frame 0 shows; disabling then shows frame 3 of the strip picked by the checked state.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseMove(away);
        QTRY_VERIFY(!button->underMouse());
        QCOMPARE(stripShown(button), QStringLiteral("checked:0"));
        button->setEnabled(false);
        QCOMPARE(stripShown(button), QStringLiteral("checked:3"));
        button->setChecked(false);
        QCOMPARE(stripShown(button), QStringLiteral("own:3"));
        button->setEnabled(true);

        // Replacing the host's sheet swaps the own strip for the third row image, and the
        // unchecked button shows it at once.
        host.setStyleSheet(stripSheet(m_rowStrips[2]));
        QCOMPARE(stripShown(button), QStringLiteral("other:0"));
        // Read once for all buttons: a second one shows the same picture.
        auto *second = new CStripButton;
        second->setObjectName(QStringLiteral("row"));
        second->setFixedSize(18, 18);
        layout->addWidget(second);
        QTRY_VERIFY(second->isVisible());
        QCOMPARE(stripShown(second), QStringLiteral("other:0"));
    }

    void doubleClicksAreSignalled()
    {
        CDoubleButton button;
        CDoubleLabel label;
        QSignalSpy buttonSpy(&button, &CDoubleButton::doubleclick);
        QSignalSpy labelSpy(&label, &CDoubleLabel::sig_openedit);
        QTest::mouseDClick(&button, Qt::LeftButton);
        QTest::mouseDClick(&label, Qt::LeftButton);
        QCOMPARE(buttonSpy.count(), 1);
        QCOMPARE(labelSpy.count(), 1);
    }
};

QTEST_MAIN(TestButtons)
#include "TestButtons.moc"
