#include <QtTest>

#include "widgets/CDialogSeam.h"

#include <QDialog>
#include <QLineEdit>

class TestDialogSeam : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogsTakeQueuedPaths()
    {
        CDialogSeam::Scope scope;
        QVERIFY(CDialogSeam::intercepting());
        CDialogSeam::answerPath(QStringLiteral("/data/devices.xml"));
        CDialogSeam::answerPath(QStringLiteral("/data/out.xml"));
        CDialogSeam::answerPath(QString()); // the operator cancels
        QCOMPARE(CDialogSeam::getOpenFileName(nullptr, QStringLiteral("Import"), QStringLiteral("/data"),
                                              QStringLiteral("XML (*.xml)")),
                 QStringLiteral("/data/devices.xml"));
        QCOMPARE(CDialogSeam::getSaveFileName(nullptr, QStringLiteral("Export")), QStringLiteral("/data/out.xml"));
        QCOMPARE(CDialogSeam::getExistingDirectory(nullptr, QStringLiteral("Pictures")), QString());
        QCOMPARE(CDialogSeam::getExistingDirectory(nullptr, QStringLiteral("Records")), QString()); // none queued

        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].kind, CDialogSeam::OpenFile);
        QCOMPARE(shown[0].title, QStringLiteral("Import"));
        QCOMPARE(shown[0].directory, QStringLiteral("/data"));
        QCOMPARE(shown[0].filter, QStringLiteral("XML (*.xml)"));
        QCOMPARE(shown[1].kind, CDialogSeam::SaveFile);
        QCOMPARE(shown[2].kind, CDialogSeam::Folder);
        QVERIFY(shown[2].answered);
        QVERIFY(!shown[3].answered);
        QCOMPARE(CDialogSeam::pendingAnswers(), 0);
    }

    // An answer may fill the dialog before it "returns", as the operator would.
    void answerActsOnTheDialog()
    {
        CDialogSeam::Scope scope;
        QDialog dialog;
        auto *name = new QLineEdit(&dialog);
        CDialogSeam::answerWith([](QDialog *d) {
            d->findChild<QLineEdit *>()->setText(QStringLiteral("Lobby"));
            d->accept();
            return d->result();
        });
        QCOMPARE(CDialogSeam::exec(&dialog), int(QDialog::Accepted));
        QCOMPARE(name->text(), QStringLiteral("Lobby"));
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QVERIFY(CDialogSeam::shown().isEmpty());
    }

    void scopeEndForgetsAnswersAndRecords()
    {
        {
            CDialogSeam::Scope outer;
            {
                CDialogSeam::Scope inner;
                CDialogSeam::answerResult(1);
                CDialogSeam::answerPath(QStringLiteral("/x"));
            }
            QVERIFY(CDialogSeam::intercepting()); // the outer scope still answers
            QCOMPARE(CDialogSeam::pendingAnswers(), 2);
        }
        QVERIFY(!CDialogSeam::intercepting());
        QCOMPARE(CDialogSeam::pendingAnswers(), 0);
        QVERIFY(CDialogSeam::shown().isEmpty());
    }
};

QTEST_MAIN(TestDialogSeam)
#include "TestDialogSeam.moc"
