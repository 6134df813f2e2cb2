// The path field: what each mode asks for and when a choice replaces the text.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "widgets/CDialogSeam.h"
#include "widgets/CFileLineEdit.h"

class TestFileLineEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void choices_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer"); // relative to the test folder; "" cancels
        QTest::addColumn<QString>("text");   // afterwards; "*" the answer's absolute path
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::newRow("folder") << 0 << "shots"
                                << "*"
                                << "/start"
                                << "";
        QTest::newRow("folder cancelled") << 0 << ""
                                          << "/start"
                                          << "/start"
                                          << "";
        QTest::newRow("wav file") << 1 << "alarm.wav"
                                  << "*"
                                  << "Select a wav file"
                                  << "Wav File(*.wav)";
        QTest::newRow("wav file that cannot be read") << 1 << "missing.wav"
                                                      << "/start"
                                                      << "Select a wav file"
                                                      << "Wav File(*.wav)";
        QTest::newRow("xml file") << 2 << "map.xml"
                                  << "*"
                                  << "Select a xml file"
                                  << "Xml File(*.xml)";
    }
    void choices()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        for (const char *name : {"alarm.wav", "map.xml"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("shots"));
        CFileLineEdit edit;
        edit.setMode(mode);
        edit.setText(QStringLiteral("/start"));
        QSignalSpy changed(&edit, &QLineEdit::textChanged);
        CDialogSeam::Scope seam;
        const QString path = answer.isEmpty() ? QString() : m_dir.filePath(answer);
        CDialogSeam::answerPath(path);
        edit.browseButton()->click();
        QCOMPARE(edit.text(), text == QLatin1String("*") ? path : text);
        QCOMPARE(changed.count(), text == QLatin1String("*") ? 1 : 0);
        const CDialogSeam::Shown shown = CDialogSeam::takeShown().value(0);
        QCOMPARE(shown.kind, mode == 0 ? CDialogSeam::Folder : CDialogSeam::OpenFile);
        QCOMPARE(shown.title, caption);
        QCOMPARE(shown.filter, filter);
    }
};

QTEST_MAIN(TestFileLineEdit)
#include "TestFileLineEdit.moc"
