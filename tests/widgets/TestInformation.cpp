#include <QtTest>

#include "MessageBoxCheck.h"
#include "WidgetSkin.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CInformation.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

class TestInformation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }

    // What the operator sees and what each way out of the box returns.
    void answers_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("result");
        const QStringList ok{QStringLiteral("OK")};
        const QStringList okCancel{QStringLiteral("OK"), QStringLiteral("Cancel")};
        QTest::newRow("OK only, OK") << false << "btnOk" << ok << true << 1;
        QTest::newRow("OK only, title-bar close") << false << "close" << ok << true << 0;
        QTest::newRow("OK only, Cancel is not there") << false << "btnCancel" << ok << false << 0;
        QTest::newRow("question, OK") << true << "btnOk" << okCancel << true << 1;
        QTest::newRow("question, Cancel") << true << "btnCancel" << okCancel << true << 0;
        QTest::newRow("question, title-bar close") << true << "close" << okCancel << true << 0;
    }
    void answers()
    {
        QFETCH(bool, withCancel);
        QFETCH(QString, pressed);
        QFETCH(QStringList, buttons);
        QFETCH(bool, answered);
        QFETCH(int, result);

        CDialogSeam::Scope scope;
        CDialogSeam::answerButton(pressed);
        CInformation box;
        box.setText(QStringLiteral("Are you sure to delete the device?"));
        if (withCancel)
            box.showCancelButton();
        QCOMPARE(box.exec(), result);

        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].className, QStringLiteral("CInformation"));
        QCOMPARE(shown[0].title, QStringLiteral("Information"));
        QCOMPARE(shown[0].text, QStringLiteral("Are you sure to delete the device?"));
        QCOMPARE(shown[0].buttonTexts, buttons);
        QCOMPARE(shown[0].answered, answered);
        QCOMPARE(shown[0].result, result);
        QCOMPARE(CDialogSeam::pendingAnswers(), 0);
    }

    // Without a test answering, the box runs its own loop and OK ends it with 1.
    void realRunEndsWithOk()
    {
        CInformation box;
        box.setText(QStringLiteral("Saved"));
        QTimer::singleShot(0, &box, [&box] { box.findChild<QPushButton *>(QStringLiteral("btnOk"))->click(); });
        QCOMPARE(box.exec(), 1);
    }

    // A text that fits the designed place keeps the designed box.
    void layout()
    {
        CInformation box;
        box.setText(QString(QStringLiteral("A message that has to wrap. ")).repeated(4));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.size(), QSize(325, 169));
        auto *text = box.findChild<QLabel *>(QStringLiteral("labtext"));
        QVERIFY(text->wordWrap());
        QCOMPARE(text->geometry(), QRect(60, 20, 231, 81));
        auto *picture = box.findChild<QLabel *>(QStringLiteral("labpix"));
        QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(picture->geometry(), QRect(20, 40, 34, 30));
        auto *ok = box.findChild<QPushButton *>(QStringLiteral("btnOk"));
        auto *cancel = box.findChild<QPushButton *>(QStringLiteral("btnCancel"));
        QVERIFY(ok->isVisible());
        QVERIFY(!cancel->isVisible());
        QCOMPARE(ok->size(), QSize(75, 23));
        // The buttons sit at the right end of the 311-px bottom row, OK left of Cancel.
        QCOMPARE(ok->geometry().right(), 310);
        box.showCancelButton();
        QTRY_COMPARE(cancel->geometry().right(), 310);
        QCOMPARE(ok->geometry().right() + 1, cancel->geometry().left() - ok->parentWidget()->layout()->spacing());
        QCOMPARE(box.size(), QSize(325, 169));
        QCOMPARE(MessageBoxHidesText(&box), QString());
    }

    // A longer text, or a word wider than the text's place, makes the box grow within the screen
    // and scroll past it: every part of the text can be read, and OK stays at the right end.
    void longTextsAreShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wider");   // than the designed box
        QTest::addColumn<bool>("scrolls"); // past the screen's room
        const QString folder =
            QStringLiteral("/home/operator/installations/korvel-vms-2026/site-north-gate/Organization");
        QTest::newRow("a long sentence") << QString(QStringLiteral("A long message that has to wrap. ")).repeated(8)
                                         << false << false;
        // A path breaks after its slashes.
        QTest::newRow("two damaged files")
            << QStringLiteral("%1/data.xml could not be read; what it held was kept as %1/data.xml.damaged\n"
                              "%1/backup.xml could not be read; what it held was kept as %1/backup.xml.damaged")
                   .arg(folder)
            << false << false;
        QTest::newRow("a word wider than the place")
            << QStringLiteral("kept as ") + QString(60, QLatin1Char('w')) << true << false;
        // The box is then wider by the bar.
        QStringList kept;
        for (int i = 0; i < 80; ++i)
            kept << QStringLiteral("Alarm/Alarm_Motion%1: 174725 characters, more than the 32767 a setting can hold")
                        .arg(i);
        QTest::newRow("a list longer than the screen") << kept.join(QLatin1Char('\n')) << true << true;
        QTest::newRow("a word wider than the screen") << QString(800, QLatin1Char('w')) << true << true;
    }
    void longTextsAreShownWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, wider);
        QFETCH(bool, scrolls);
        CInformation box;
        box.setText(text);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(MessageBoxHidesText(&box), QString());
        QVERIFY(box.size() != QSize(325, 169));
        QCOMPARE(box.width() > 325, wider);
        const auto *scroll = box.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0 || scroll->horizontalScrollBar()->maximum() > 0, scrolls);
        // OK's right end as far from the box's as in the designed box.
        auto *ok = box.findChild<QPushButton *>(QStringLiteral("btnOk"));
        QCOMPARE(box.width() - ok->mapTo(&box, QPoint(ok->width(), 0)).x(), 325 - 312);
    }
};

QTEST_MAIN(TestInformation)
#include "TestInformation.moc"
