// Mouse events go through the window system as the operator's would: a press on a child reaches
// the dialog only when the child does not take it.
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CTitleDialog.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

class TestTitleDialog : public QObject
{
    Q_OBJECT

    static QToolButton *closeButton(CTitleDialog &dialog)
    {
        // Looked up by object name, so these tests depend on the dialog naming its button "close".
        return dialog.findChild<QToolButton *>(QStringLiteral("close"));
    }

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }
    void cleanup() { WidgetSkin::Use(1); }

    void titleBarPieces()
    {
        CTitleDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("CTitleDialog"));
        // Only the two flags are masked out, so other window flags may be set alongside them.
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
        // setTitleLeft turns the label's centred alignment into left aligned and vertically
        // centred.
        dialog.setTitleLeft();
        QCOMPARE(label->text(), QStringLiteral("Caption"));
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        dialog.setCloseVisible(false);
        // isVisibleTo checks the button's own hidden state while the dialog itself is never shown.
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
        // The second constructor argument alone decides WA_TranslucentBackground: true for the
        // message box row, false for the toast row.
        CTitleDialog dialog(nullptr, translucent);
        QCOMPARE(dialog.testAttribute(Qt::WA_TranslucentBackground), translucent);
    }

    void styleSheetTakesTheResourceFolder()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("Qss"));
        QFile sheet(dir.filePath("Qss/dialogsheet.qss"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        // The sheet holds ".*?" three times: in both url() paths and in the trailing comment. The
        // dialog must swap each one for the resource folder, so none is left and the folder's path
        // appears 3 times.
        sheet.write("QToolButton#close{image:url(.*?/a.png);}QFrame#titlebar{border-image:url(.*?/b.png);}/*.*?*/");
        sheet.close();
        CAppContext *context = CAppContext::GetInstance();
        // The dialog reads both folders from the CAppContext singleton when it is built, so they
        // are set before the constructor runs.
        context->m_strResourceDir = dir.path();
        context->m_strQssDir = dir.filePath("Qss");

        CTitleDialog dialog;
        QVERIFY(!dialog.styleSheet().contains(QStringLiteral(".*?")));
        QCOMPARE(dialog.styleSheet().count(dir.path()), 3);

        // With no sheet in the Qss folder, the dialog gets an empty style sheet.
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
        // The zero-delay timer fires once exec() has started its loop, so the click lands on a
        // dialog really shown modally.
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
        // Either way the layout reparents the form into the dialog's background frame; the rows
        // differ only in how the form was made.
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
        // QTRY_COMPARE retries until focus has moved to the field, since activation and focus can
        // arrive after setFocus returns.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape rejects the outer dialog once and hides it, while the form stays visible within
        // it rather than being closed on its own.
        QCOMPARE(rejected.count(), 1);
        QVERIFY(dialog.isHidden());
        QVERIFY(form->isVisibleTo(&dialog));
    }

    // Return in a field of a form held by a QDialog presses the form's default button, whichever
    // button had the focus before (reached by Tab, then a click back into the field): the one set,
    // else the first shown in the tab order. Return in a table of the form presses nothing.
    void returnInTheFormPressesItsDefaultButton_data()
    {
        QTest::addColumn<QStringList>("buttons"); // in tab order; "-name" is hidden
        QTest::addColumn<QString>("chosen");      // set with setDefaultButton
        QTest::addColumn<QStringList>("tabbedTo");
        QTest::addColumn<QString>("returnIn");
        QTest::addColumn<QString>("pressed");
        const QStringList okCancel{"ok", "cancel"};
        // With no button set, OK is pressed as the first shown button, whichever button held the
        // focus before.
        QTest::newRow("no button had the focus") << okCancel << "" << QStringList() << "field"
                                                 << "ok";
        QTest::newRow("OK had the focus") << okCancel << "" << QStringList{"ok"} << "field"
                                          << "ok";
        QTest::newRow("Cancel had the focus") << okCancel << "" << QStringList{"cancel"} << "field"
                                              << "ok";
        QTest::newRow("OK, then Cancel had the focus") << okCancel << "" << QStringList{"ok", "cancel"} << "field"
                                                       << "ok";
        const QStringList three{"more", "ok", "cancel"};
        QTest::newRow("the one set") << three << "ok" << QStringList() << "field"
                                     << "ok";
        QTest::newRow("the one set, the first had the focus") << three << "ok" << QStringList{"more"} << "field"
                                                              << "ok";
        // "-finish" is hidden, so "next" is the first shown button and takes Return.
        QTest::newRow("the first shown") << QStringList{"-finish", "next", "cancel"} << "" << QStringList() << "field"
                                         << "next";
        QTest::newRow("a table's Return") << okCancel << "" << QStringList() << "table"
                                          << "";
    }
    void returnInTheFormPressesItsDefaultButton()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, chosen);
        QFETCH(QStringList, tabbedTo);
        QFETCH(QString, returnIn);
        QFETCH(QString, pressed);
        CTitleDialog dialog;
        auto *form = new QDialog;
        auto *layout = new QVBoxLayout(form);
        auto *field = new QLineEdit(form);
        auto *table = new QTableWidget(1, 1, form);
        layout->addWidget(field);
        layout->addWidget(table);
        QStringList clicked;
        for (const QString &entry : buttons) {
            auto *button = new QPushButton(entry, form);
            // The leading '-' only marks a hidden button. The object name drops it, so chosen and
            // tabbedTo name buttons plainly.
            button->setObjectName(entry.mid(entry.startsWith(QLatin1Char('-')) ? 1 : 0));
            button->setVisible(!entry.startsWith(QLatin1Char('-')));
            layout->addWidget(button);
            // Each click records the button's name. The dialog is the connection's context, so the
            // lambda goes away with it.
            connect(button, &QPushButton::clicked, &dialog, [&clicked, button] { clicked << button->objectName(); });
        }
        dialog.findChild<QFrame *>(QStringLiteral("background"))->layout()->addWidget(form);
        if (!chosen.isEmpty())
            dialog.setDefaultButton(form->findChild<QPushButton *>(chosen));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget *target = returnIn == QLatin1String("table") ? static_cast<QWidget *>(table) : field;
        // For each name, a click brings the focus back to the field, then Tab moves it on, at most
        // 10 times, until the named button holds it.
        for (const QString &name : tabbedTo) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTRY_COMPARE(QApplication::focusWidget(), field);
            for (int i = 0; i < 10 && QApplication::focusWidget()->objectName() != name; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
        // A table takes mouse presses on its viewport, so the click goes there to move focus into
        // the table.
        QTest::mouseClick(target == table ? table->viewport() : target, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Exactly one button is pressed, or none for the table row.
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
        // Return never closes the title dialog.
        QVERIFY(dialog.isVisible());
    }

    void execGoesThroughTheSeam()
    {
        CDialogSeam::Scope scope;
        CTitleDialog dialog;
        dialog.setTitle(QStringLiteral("Pick"));
        CDialogSeam::answerResult(7);
        // The seam answers exec() without showing the dialog, taking the queued 7. Each call is
        // recorded in shown() with the class, the title and whether it was answered.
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
        // The drag band runs to y 49: a left press at y 49 still drags, one at y 50 does not, and
        // the right button never drags.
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
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint shown = dialog.pos();

        QWindow *window = dialog.windowHandle();
        // Events go to the QWindow, so with QTEST_QPA_MOUSE_HANDLING they reach the dialog through
        // the window system. A press at (60, y) and a move to (90, y + 20) should shift the dialog
        // by (30, 20).
        QTest::mousePress(window, button, {}, QPoint(60, pressY));
        QTest::mouseMove(window, QPoint(90, pressY + 20));
        QCOMPARE(dialog.pos(), moves ? shown + QPoint(30, 20) : shown);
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
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint shown = dialog.pos();
        // (9, 9) is the middle of the 18 × 18 close button, mapped to dialog coordinates. The
        // button takes the press, so the move must not drag the dialog.
        const QPoint onClose = closeButton(dialog)->mapTo(&dialog, QPoint(9, 9));
        QWindow *window = dialog.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, onClose);
        QTest::mouseMove(window, onClose + QPoint(-40, 30));
        QCOMPARE(dialog.pos(), shown);
        QTest::mouseRelease(window, Qt::LeftButton, {}, onClose + QPoint(-40, 30));
    }
};

QTEST_MAIN(TestTitleDialog)
#include "TestTitleDialog.moc"
