// Mouse events go through the window system as the operator's would: a press on a child reaches
// the dialog only when the child does not take it.
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CTitleDialog.h"

#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

class TestTitleDialog : public QObject
{
    Q_OBJECT

    static QToolButton *closeButton(CTitleDialog &dialog)
    {
        return dialog.findChild<QToolButton *>(QStringLiteral("close"));
    }

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }
    void cleanup() { WidgetSkin::Use(1); }

    void titleBarPieces()
    {
        CTitleDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("CTitleDialog"));
        QCOMPARE(dialog.windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
        auto *bar = dialog.findChild<QFrame *>(QStringLiteral("titlebar"));
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("labtitle"));
        QVERIFY(bar && label && closeButton(dialog) && dialog.findChild<QFrame *>(QStringLiteral("background")));
        QCOMPARE(bar->minimumHeight(), 27);
        QCOMPARE(bar->maximumHeight(), 27);
        QCOMPARE(closeButton(dialog)->minimumSize(), QSize(18, 18));
        QCOMPARE(closeButton(dialog)->maximumSize(), QSize(18, 18));
        QCOMPARE(label->alignment(), Qt::AlignCenter);

        dialog.setTitle(QStringLiteral("Caption"));
        dialog.setTitleLeft();
        QCOMPARE(label->text(), QStringLiteral("Caption"));
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        dialog.setCloseVisible(false);
        QVERIFY(!closeButton(dialog)->isVisibleTo(&dialog));
    }

    void translucentBackground_data()
    {
        QTest::addColumn<bool>("translucent");
        QTest::newRow("message box") << true;
        QTest::newRow("toast") << false;
    }
    void translucentBackground()
    {
        QFETCH(bool, translucent);
        CTitleDialog dialog(nullptr, translucent);
        QCOMPARE(dialog.testAttribute(Qt::WA_TranslucentBackground), translucent);
    }

    void styleSheetTakesTheResourceFolder()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("Qss"));
        QFile sheet(dir.filePath("Qss/dialogsheet.qss"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("QToolButton#close{image:url(.*?/a.png);}QFrame#titlebar{border-image:url(.*?/b.png);}/*.*?*/");
        sheet.close();
        CAppContext *context = CAppContext::GetInstance();
        context->m_strResourceDir = dir.path();
        context->m_strQssDir = dir.filePath("Qss");

        CTitleDialog dialog;
        QVERIFY(!dialog.styleSheet().contains(QStringLiteral(".*?")));
        QCOMPARE(dialog.styleSheet().count(dir.path()), 3);

        context->m_strQssDir = dir.filePath("missing");
        CTitleDialog plain;
        QVERIFY(plain.styleSheet().isEmpty());
    }

    // Closing hides only: exec() returns the result last set and no finished()/rejected() is emitted.
    void closeButtonEndsRealExecWithZero()
    {
        CTitleDialog dialog;
        QSignalSpy finished(&dialog, &QDialog::finished);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QTimer::singleShot(0, &dialog, [&dialog] { closeButton(dialog)->click(); });
        QCOMPARE(dialog.exec(), 0);
        QVERIFY(dialog.isHidden());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(rejected.count(), 0);
    }

    // Escape typed in a field of the form ends the dialog as Escape does, whatever holds the form:
    // never the form's own dialog alone, which would leave an empty frame.
    void escapeInTheFormEndsTheWholeDialog_data()
    {
        QTest::addColumn<bool>("parentedForm");
        QTest::newRow("form dialog made without parent") << false;
        QTest::newRow("form dialog made with the dialog as parent") << true;
    }
    void escapeInTheFormEndsTheWholeDialog()
    {
        QFETCH(bool, parentedForm);
        CTitleDialog dialog;
        auto *form = parentedForm ? new QDialog(&dialog) : new QDialog;
        auto *field = new QLineEdit(form);
        auto *layout = dialog.findChild<QFrame *>(QStringLiteral("background"))->layout();
        layout->addWidget(form);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.resize(300, 200);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QVERIFY(dialog.isHidden());
        QVERIFY(form->isVisibleTo(&dialog));
    }

    void execGoesThroughTheSeam()
    {
        CDialogSeam::Scope scope;
        CTitleDialog dialog;
        dialog.setTitle(QStringLiteral("Pick"));
        CDialogSeam::answerResult(7);
        QCOMPARE(dialog.exec(), 7);
        QCOMPARE(dialog.exec(), 0); // nothing queued: answered with 0, never shown
        QVERIFY(!dialog.isVisible());
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].className, QStringLiteral("CTitleDialog"));
        QCOMPARE(shown[0].title, QStringLiteral("Pick"));
        QVERIFY(shown[0].answered);
        QVERIFY(!shown[1].answered);
    }

    void dragMoves_data()
    {
        QTest::addColumn<int>("buttonValue");
        QTest::addColumn<int>("pressY");
        QTest::addColumn<bool>("moves");
        QTest::newRow("title bar") << int(Qt::LeftButton) << 10 << true;
        QTest::newRow("last row of the band") << int(Qt::LeftButton) << 49 << true;
        QTest::newRow("below the band") << int(Qt::LeftButton) << 50 << false;
        QTest::newRow("right button") << int(Qt::RightButton) << 10 << false;
    }
    void dragMoves()
    {
        QFETCH(int, buttonValue);
        const auto button = Qt::MouseButton(buttonValue);
        QFETCH(int, pressY);
        QFETCH(bool, moves);
        CTitleDialog dialog;
        dialog.resize(300, 200);
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QWindow *window = dialog.windowHandle();
        QTest::mousePress(window, button, {}, QPoint(60, pressY));
        QTest::mouseMove(window, QPoint(90, pressY + 20));
        QCOMPARE(dialog.pos(), moves ? QPoint(130, 120) : QPoint(100, 100));
        QTest::mouseRelease(window, button, {}, QPoint(90, pressY + 20));
        // After the release the dialog stays where it is.
        const QPoint after = dialog.pos();
        QTest::mouseMove(window, QPoint(20, 30));
        QCOMPARE(dialog.pos(), after);
    }

    void pressOnCloseButtonStartsNoDrag()
    {
        CTitleDialog dialog;
        dialog.resize(300, 200);
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint onClose = closeButton(dialog)->mapTo(&dialog, QPoint(9, 9));
        QWindow *window = dialog.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, onClose);
        QTest::mouseMove(window, onClose + QPoint(-40, 30));
        QCOMPARE(dialog.pos(), QPoint(100, 100));
        QTest::mouseRelease(window, Qt::LeftButton, {}, onClose + QPoint(-40, 30));
    }
};

QTEST_MAIN(TestTitleDialog)
#include "TestTitleDialog.moc"
