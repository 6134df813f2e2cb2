/*
 * Checks how CHintDialog toasts behave: where they slide in, how several stack and close up, when
 * they close themselves, how a cursor holds one, which buttons each content type adds, how a
 * folder is cut from a path, and how each skin styles them. init restores the default Times and
 * skin 1 before each test. Each test then shortens or stretches the timings with SetTimes so that
 * animations finish quickly or toasts stay up. File URLs are routed to the openUrl slot, which
 * records them in m_opened, so the folder button can be checked without starting a file manager.
 */
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/CHintDialog.h"

#include <QDesktopServices>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>

class TestHintDialog : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;

    // Finds a toast's animation by the property it drives, "geometry" for the slide and
    // "windowOpacity" for the fade; returns nullptr when the toast has none.
    static QPropertyAnimation *animation(CHintDialog *hint, const char *property)
    {
        for (QPropertyAnimation *a : hint->findChildren<QPropertyAnimation *>()) {
            if (a->propertyName() == property)
                return a;
        }
        return nullptr;
    }

    // The stay timer is started first, so it is the first child timer.
    static QList<QTimer *> timers(CHintDialog *hint) { return hint->findChildren<QTimer *>(); }

public slots:
    // Invoked by name through the string given to setUrlHandler, so it has to stay a slot with
    // this exact name and signature.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase()
    {
        // The skin has to be set up before any dialog is built; init later only switches between
        // skins.
        QVERIFY(WidgetSkin::Setup(1));
        // Registered so QSignalSpy can store stateChanged arguments and value<State>() can read
        // them back in closesItselfAfterItsTime.
        qRegisterMetaType<QAbstractAnimation::State>();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        // Default-constructed Times bring back the default timings, so short or long timings set
        // by one test do not leak into the next.
        CHintDialog::SetTimes(CHintDialog::Times());
        WidgetSkin::Use(1);
        m_opened.clear();
        CAppContext::GetInstance()->m_bMaxType = false;
    }

    void slidesIntoTheCornerOfTheAvailableArea()
    {
        CHintDialog::Times times;
        // A 10 ms slide lets the finished signal arrive well inside the 5 s wait.
        times.slideMs = 10;
        CHintDialog::SetTimes(times);
        QPointer<CHintDialog> hint = new CHintDialog;
        hint->setContent(QStringLiteral("Device added"), 0);
        hint->showHint();
        QPropertyAnimation *slide = animation(hint, "geometry");
        QVERIFY(slide);
        QSignalSpy slid(slide, &QAbstractAnimation::finished);
        QVERIFY(slid.wait(5000));

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = hint->size();
        QVERIFY(size.width() > 0 && size.height() > 27);
        // The slide starts just below the available area, right-aligned, and ends resting on its
        // bottom. With an area whose right is 1919 and bottom is 1079, and a 300 x 80 toast, the
        // start is (1619, 1079) and the end is (1619, 999).
        QCOMPARE(slide->startValue().toRect(), QRect(QPoint(area.right() - size.width(), area.bottom()), size));
        QCOMPARE(hint->geometry(), QRect(QPoint(area.right() - size.width(), area.bottom() - size.height()), size));
        QCOMPARE(hint->findChild<QLabel *>(QStringLiteral("labtitle"))->text(), QStringLiteral("Hint"));
        delete hint;
    }

    // The toast's text shows on its row in each skin: beside the icon, the text's pixels stand out
    // from the row's background.
    void textIsReadableInEachSkin_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("dark") << 1;
        QTest::newRow("light") << 2;
    }
    void textIsReadableInEachSkin()
    {
        QFETCH(int, skin);
        WidgetSkin::Use(skin);
        CHintDialog::Times times;
        // An hour of stay and close keeps the toast fully shown while it is grabbed.
        times.stayMs = times.closeMs = 3600 * 1000;
        CHintDialog::SetTimes(times);
        QPointer<CHintDialog> hint = new CHintDialog;
        // A row of wide letters fills the row, so there are text pixels across the sampled range.
        hint->setContent(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM"), 0);
        hint->showHint();
        QVERIFY(QTest::qWaitForWindowExposed(hint));
        QPushButton *text = nullptr;
        // The text is drawn on a push button, found by its first letter among the toast's buttons.
        for (QPushButton *button : hint->findChildren<QPushButton *>())
            if (button->text().startsWith(QLatin1Char('M')))
                text = button;
        QVERIFY(text);
        const QImage shown = text->grab().toImage();
        // Sampled two pixels in from the right end at mid height, a spot the test takes as bare
        // background.
        const QRgb background = shown.pixel(shown.width() - 2, shown.height() / 2);
        int contrast = 0;
        // Past the padding and the icon, where the text is drawn.
        for (int x = 40; x < qMin(shown.width() - 2, 200); ++x)
            for (int y = 0; y < shown.height(); ++y)
                contrast = qMax(contrast, qAbs(qGray(shown.pixel(x, y)) - qGray(background)));
        // Gray levels run from 0 to 255, so a difference above 100 means clearly visible text.
        QVERIFY2(contrast > 100, qPrintable(QString::number(contrast)));
        delete hint;
    }

    // Toasts shown together stack up from the corner, each new one above the others; when one goes,
    // those above it come down into its place.
    void toastsShownTogetherStack()
    {
        CHintDialog::Times times;
        times.slideMs = 10;
        // Stay and close are an hour, so none of the three closes before the stack is checked.
        times.stayMs = 3600 * 1000;
        times.closeMs = 3600 * 1000;
        CHintDialog::SetTimes(times);
        QList<QPointer<CHintDialog>> toasts;
        // Texts of different lengths give toasts of different widths, so right alignment is
        // checked for each toast and not only for one shared width.
        for (const char *text :
             {"Removed pelmark-cloud-1", "System config is restored successfully", "The talk ended"}) {
            auto *toast = new CHintDialog;
            toast->setContent(QString::fromLatin1(text), 0);
            toast->showHint();
            toasts << toast;
        }
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Walks the toasts from the first shown: each has to sit right-aligned with its bottom on
        // the previous toast's top, or on the area's bottom for the first, and its slide has to be
        // stopped.
        const auto stacked = [&](const QList<QPointer<CHintDialog>> &order) {
            int bottom = area.bottom();
            for (const QPointer<CHintDialog> &toast : order) {
                const QSize size = toast->size();
                if (toast->geometry() != QRect(QPoint(area.right() - size.width(), bottom - size.height()), size)
                    || animation(toast, "geometry")->state() != QAbstractAnimation::Stopped)
                    return false;
                bottom -= size.height();
            }
            return true;
        };
        // QTRY waits out the slide animations, which are still running right after showHint.
        QTRY_VERIFY(stacked(toasts));
        // ShownToasts lists the toasts in the order they were shown, matching the stacking order.
        QCOMPARE(CHintDialog::ShownToasts(), (QList<CHintDialog *>{toasts[0], toasts[1], toasts[2]}));
        for (int i = 0; i < toasts.size(); ++i)
            for (int j = i + 1; j < toasts.size(); ++j)
                QVERIFY(!toasts[i]->geometry().intersects(toasts[j]->geometry()));

        // The first goes (closed as its time ends); the two others close the gap.
        QVERIFY(QMetaObject::invokeMethod(toasts[0], "myClose"));
        // The QPointer goes null once the toast has deleted itself.
        QTRY_VERIFY(!toasts[0]);
        toasts.removeFirst();
        QTRY_VERIFY(stacked(toasts));
        qDeleteAll(toasts);
    }

    void closesItselfAfterItsTime()
    {
        CHintDialog::Times times;
        // Stay, close, fade and slide are all short, so the whole life of the toast fits inside
        // the 5 s wait for destroyed.
        times.stayMs = 20;
        times.closeMs = 60;
        times.fadeMs = 40;
        times.slideMs = 10;
        CHintDialog::SetTimes(times);
        QPointer<CHintDialog> hint = new CHintDialog;
        hint->setContent(QStringLiteral("Snapshot written"), 0);
        // The fade animation already exists before showHint, so the spy is in place before the
        // fade can start.
        QSignalSpy fading(animation(hint, "windowOpacity"), &QAbstractAnimation::stateChanged);
        QSignalSpy destroyed(hint.data(), &QObject::destroyed);
        hint->showHint();
        QVERIFY(hint->isVisible());
        QVERIFY(destroyed.wait(5000));
        QVERIFY(!fading.isEmpty());
        // The first state change recorded is the move to Running, which shows the toast faded out
        // before it was destroyed.
        QCOMPARE(fading.first().first().value<QAbstractAnimation::State>(), QAbstractAnimation::Running);
    }

    // The cursor over the toast holds it fully shown; leaving starts the whole count again.
    void cursorHoldsTheToast()
    {
        QPointer<CHintDialog> hint = new CHintDialog;
        hint->setContent(QStringLiteral("Settings saved"), 0);
        hint->showHint();
        // Running the stay step by hand starts the fade without waiting for the real stay time.
        QVERIFY(QMetaObject::invokeMethod(hint, "myStay")); // as the stay timer would
        QPropertyAnimation *fade = animation(hint, "windowOpacity");
        QCOMPARE(fade->state(), QAbstractAnimation::Running);

        QEvent enter(QEvent::Enter);
        // Enter stops the fade, brings opacity back to 1 and stops every child timer.
        QCoreApplication::sendEvent(hint, &enter);
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
        QCOMPARE(hint->windowOpacity(), 1.0);
        for (QTimer *timer : timers(hint))
            QVERIFY(!timer->isActive());

        QEvent leave(QEvent::Leave);
        // Leave restarts both timers from their full intervals instead of resuming where they
        // stopped.
        QCoreApplication::sendEvent(hint, &leave);
        QList<int> intervals;
        for (QTimer *timer : timers(hint)) {
            QVERIFY(timer->isActive());
            intervals << timer->interval();
        }
        // These are the default intervals restored by init: 5000 for the stay timer, which comes
        // first, and 6000 for the close timer.
        QCOMPARE(intervals, QList<int>({5000, 6000}));
        delete hint;
    }

    void buttonsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("remind");
        // Type 0 has only the text button, type 1 adds "filebutton", type 2 adds "remindbutton",
        // and an unknown type such as 5 falls back to the text button alone.
        QTest::newRow("text") << 0 << false << false;
        QTest::newRow("written file") << 1 << true << false;
        QTest::newRow("warning") << 2 << false << true;
        QTest::newRow("unknown type") << 5 << false << false;
    }
    void buttonsByType()
    {
        QFETCH(int, type);
        QFETCH(bool, folder);
        QFETCH(bool, remind);
        CHintDialog hint;
        hint.setContent(QStringLiteral("D:/rec/ch1.mp4"), type);
        const QList<QPushButton *> buttons = hint.findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1 + (folder ? 1 : 0) + (remind ? 1 : 0));
        // The first button carries the content as its text and as its tooltip, and it always has
        // an icon.
        QCOMPARE(buttons.first()->text(), QStringLiteral("D:/rec/ch1.mp4"));
        QCOMPARE(buttons.first()->toolTip(), QStringLiteral("D:/rec/ch1.mp4"));
        QVERIFY(!buttons.first()->icon().isNull());
        QCOMPARE(bool(hint.findChild<QPushButton *>(QStringLiteral("filebutton"))), folder);
        QCOMPARE(bool(hint.findChild<QPushButton *>(QStringLiteral("remindbutton"))), remind);
    }

    void folderOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        // The folder is everything before the last separator, whether it is a slash or a
        // backslash, and keeps the separator style the path used.
        QTest::newRow("forward slashes") << "D:/rec/ch1.mp4"
                                         << "D:/rec";
        QTest::newRow("backslashes") << "D:\\rec\\ch1.mp4"
                                     << "D:\\rec";
        QTest::newRow("mixed, slash last") << "D:\\rec/sub/ch1.mp4"
                                           << "D:\\rec/sub";
        QTest::newRow("mixed, backslash last") << "D:/rec\\ch1.mp4"
                                               << "D:/rec";
        // A path with no separator comes back unchanged.
        QTest::newRow("no separator") << "ch1.mp4"
                                      << "ch1.mp4";
    }
    void folderOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(CHintDialog::FolderOfPath(path), folder);
    }

    void folderButtonOpensTheFolder()
    {
        CHintDialog hint;
        // Type 1 adds the folder button. Spaces in the file name do not reach the URL, because
        // only the folder is opened.
        hint.setContent(QStringLiteral("/home/op/rec/2024-05-01 10-00-00.mp4"), 1);
        hint.findChild<QPushButton *>(QStringLiteral("filebutton"))->click();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("file:///home/op/rec"))});
    }

    void remindButtonSignalsAndHides()
    {
        QPointer<CHintDialog> hint = new CHintDialog;
        hint->setContent(QStringLiteral("CPU usage is high"), 2);
        QSignalSpy clicked(hint.data(), &CHintDialog::sig_hintbutton_click);
        hint->showHint();
        auto *remind = hint->findChild<QPushButton *>(QStringLiteral("remindbutton"));
        QCOMPARE(remind->text(), QStringLiteral("No longer remind"));
        remind->click();
        QCOMPARE(clicked.count(), 1);
        // The remind button hides the toast without deleting it, so the test deletes it itself.
        QVERIFY(hint->isHidden());
        delete hint;
    }

    // The light skin's toast has square corners; the dark one keeps the sheet as it is.
    void squareCornersInTheLightSkin_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<bool>("square");
        QTest::newRow("dark") << 1 << false;
        QTest::newRow("light") << 2 << true;
    }
    void squareCornersInTheLightSkin()
    {
        QFETCH(int, skin);
        QFETCH(bool, square);
        WidgetSkin::Use(skin);
        QPointer<CHintDialog> hint = new CHintDialog;
        hint->setContent(QStringLiteral("Backup finished"), 0);
        // The sheet is read before showHint, so the comparison below shows that showing only
        // appends to it.
        const QString before = hint->styleSheet();
        QVERIFY(before.contains(CAppContext::GetInstance()->m_strResourceDir));
        hint->showHint();
        QCOMPARE(hint->styleSheet().startsWith(before), true);
        // Only the light skin appends the zero-radius rule for the background frame.
        QCOMPARE(hint->styleSheet().contains(QStringLiteral("QFrame#background{border-bottom-left-radius:0px;")),
                 square);
        delete hint;
    }
};

QTEST_MAIN(TestHintDialog)
#include "TestHintDialog.moc"
