/*
 * Tests CDialogSeam, a layer that file-dialog and dialog exec calls go through. Inside a Scope,
 * answers queued with answerPath, answerResult or answerWith are taken in order in place of the
 * operator's. Every call is recorded in shown() with its kind, title, folder, filter, returned
 * path and whether an answer was waiting. Save calls add the single suffix a filter names to a
 * chosen name without one; one case checks this on a real QFileDialog driven by key presses.
 * Scopes nest, and only the end of the outermost one drops the queued answers and the records.
 */
#include <QtTest>

#include "widgets/CDialogSeam.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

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
        // An empty path stands for a cancel. It still counts as an answer, unlike a call with
        // nothing queued.
        CDialogSeam::answerPath(QString()); // the operator cancels
        QCOMPARE(CDialogSeam::getOpenFileName(nullptr, QStringLiteral("Import"), QStringLiteral("/data"),
                                              QStringLiteral("XML (*.xml)")),
                 QStringLiteral("/data/devices.xml"));
        QCOMPARE(CDialogSeam::getSaveFileName(nullptr, QStringLiteral("Export")), QStringLiteral("/data/out.xml"));
        QCOMPARE(CDialogSeam::getExistingDirectory(nullptr, QStringLiteral("Pictures")), QString());
        // The queue is empty by now, so this call returns an empty path and is recorded as
        // unanswered.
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

    // A save dialog whose filter names one suffix adds it to a chosen file name without a dot;
    // other names, and filters of several suffixes or of any name, keep the name as chosen.
    void saveAddsTheFiltersOneSuffix_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("returned");
        // Only the file name's own suffix counts, so a dot in a folder does not stop the suffix
        // being added. A name that begins with a dot keeps its name as it is. One suffix named in
        // two filters still counts as one suffix. "*.*", "*", several suffixes and no filter add
        // nothing, and a cancel stays empty.
        QTest::newRow("no suffix typed") << "Settings files (*.ini)"
                                         << "/data/SystemConfig"
                                         << "/data/SystemConfig.ini";
        QTest::newRow("no space before the patterns") << "XML files(*.xml)"
                                                      << "/data/log"
                                                      << "/data/log.xml";
        QTest::newRow("the filter's suffix typed") << "XML Files (*.xml)"
                                                   << "/data/device.xml"
                                                   << "/data/device.xml";
        QTest::newRow("another suffix typed") << "XML Files (*.xml)"
                                              << "/data/device.bak"
                                              << "/data/device.bak";
        QTest::newRow("a folder with a dot") << "XML Files (*.ini)"
                                             << "/data/my.backups/SystemConfig"
                                             << "/data/my.backups/SystemConfig.ini";
        QTest::newRow("a name beginning with a dot") << "XML Files (*.ini)"
                                                     << "/data/.ini"
                                                     << "/data/.ini";
        QTest::newRow("the same suffix in two filters") << "XML (*.xml);;Lists (*.xml)"
                                                        << "/data/list"
                                                        << "/data/list.xml";
        QTest::newRow("several suffixes") << "Pictures (*.png *.jpg)"
                                          << "/data/map"
                                          << "/data/map";
        QTest::newRow("several filters") << "Firmware (*.bin);;All (*.*)"
                                         << "/data/update"
                                         << "/data/update";
        QTest::newRow("any name") << "All files (*)"
                                  << "/data/notes"
                                  << "/data/notes";
        QTest::newRow("no filter") << ""
                                   << "/data/notes"
                                   << "/data/notes";
        QTest::newRow("cancelled") << "XML Files (*.xml)"
                                   << ""
                                   << "";
    }
    void saveAddsTheFiltersOneSuffix()
    {
        QFETCH(QString, filter);
        QFETCH(QString, chosen);
        QFETCH(QString, returned);
        CDialogSeam::Scope scope;
        CDialogSeam::answerPath(chosen);
        QCOMPARE(CDialogSeam::getSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("name"), filter),
                 returned);
        // value(0) gives an empty record if nothing was shown, so a missing record fails the
        // comparison instead of indexing out of range.
        QCOMPARE(CDialogSeam::shown().value(0).path, returned);
    }

    // The name the operator types gets the suffix before the dialog asks about the file of that name
    // when it is there already: typed alone, and typed as a path through a folder with a dot (which
    // the dialog's own rule leaves without one).
    void theDialogAsksAboutTheSuffixedName_data()
    {
        QTest::addColumn<QString>("typed"); // "<dir>" stands for the dialog's folder
        QTest::newRow("name") << "SystemConfig";
        QTest::newRow("path through a dotted folder") << "<dir>/SystemConfig";
    }
    // Without a Scope the real save dialog opens. A 10 ms poll waits until it is the active modal
    // widget and then types into its name field.
    void theDialogAsksAboutTheSuffixedName()
    {
        QFETCH(QString, typed);
        QTemporaryDir root;
        // The folder's name holds a dot, so a path typed through it checks that the suffix rule
        // looks at the file name alone.
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("backups.2026")));
        const QString dir = root.filePath(QStringLiteral("backups.2026"));
        typed.replace(QStringLiteral("<dir>"), dir);
        // An existing SystemConfig.ini makes the dialog ask before overwriting, but only once the
        // typed name has the suffix.
        const QString existing = dir + QStringLiteral("/SystemConfig.ini");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The default text shows up in the failure message if no question came.
        QString asked = QStringLiteral("no question");
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // The proposed name selected whole and typed over, as the operator does.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, typed);
            // Its question runs inside the key press: after this tick, with a look at it then.
            QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
            // Queued after the Return timer, this runs inside the message box's own loop. It waits
            // for the box, keeps its text and answers Yes, so the dialog returns the existing
            // file's path.
            QTimer::singleShot(0, dialog, [&asked] {
                QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                asked = question->text();
                QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
            });
        });
        poll.start();
        QCOMPARE(CDialogSeam::getSaveFileName(nullptr, QStringLiteral("Backup"), dir + QStringLiteral("/SystemConfig"),
                                              QStringLiteral("Settings files (*.ini)")),
                 existing);
        QVERIFY2(asked.contains(QStringLiteral("SystemConfig.ini")), qPrintable(asked));
    }

    // An answer may fill the dialog before it "returns", as the operator would.
    void answerActsOnTheDialog()
    {
        CDialogSeam::Scope scope;
        QDialog dialog;
        auto *name = new QLineEdit(&dialog);
        // The function gets the dialog itself, and its return value becomes exec's result.
        CDialogSeam::answerWith([](QDialog *d) {
            d->findChild<QLineEdit *>()->setText(QStringLiteral("Lobby"));
            d->accept();
            return d->result();
        });
        QCOMPARE(CDialogSeam::exec(&dialog), int(QDialog::Accepted));
        QCOMPARE(name->text(), QStringLiteral("Lobby"));
        // takeShown hands over the records and clears them, so shown() is empty afterwards.
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QVERIFY(CDialogSeam::shown().isEmpty());
    }

    void scopeEndForgetsAnswersAndRecords()
    {
        {
            CDialogSeam::Scope outer;
            {
                CDialogSeam::Scope inner;
                // Answers queued in an inner scope stay after it ends, as the two pending answers
                // show.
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
