// The path field: what each kind of choice asks for and when a choice replaces the text; the
// browse button laid over the field's right end in the field's own form.
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CAppContext.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CFileLineEdit.h"

// m_dir lives for the whole run, so every data row shares the files and the folder made in it.
class TestFileLineEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The button over the field's right end, one pixel in from its top and bottom.
    static QRect ButtonPlace(const CFileLineEdit *edit)
    {
        // geometry is in the parent's coordinates, the same ones the sibling button uses.
        const QRect field = edit->geometry();
        // For a field at (10, 10) that is 240 x 28, this gives x = 10 + 240 - 28 = 222, y = 11,
        // and a size of 27 x 26.
        return QRect(field.x() + field.width() - field.height(), field.y() + 1, field.height() - 1, field.height() - 2);
    }

private slots:
    void choices_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<bool>("openBinFile");
        QTest::addColumn<QString>("answer"); // relative to the test folder; "" cancels
        QTest::addColumn<QString>("text");   // afterwards; "*" the answer's absolute path
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        // fileType 1 asks for a wav file and 2 for an xml file. Otherwise openBinFile decides
        // between a bin file and a folder, as the rows with types 0 and 7 show.
        const int folder = CDialogSeam::Folder, file = CDialogSeam::OpenFile;
        // The folder dialog takes the field's current text as its title and has no filter.
        QTest::newRow("folder") << 0 << false << "shots"
                                << "*" << folder << "/start"
                                << "";
        QTest::newRow("folder cancelled") << 0 << false << ""
                                          << "/start" << folder << "/start"
                                          << "";
        QTest::newRow("wav file") << 1 << false << "alarm.wav"
                                  << "*" << file << "Select a wav file"
                                  << "Wav File(*.wav)";
        // missing.wav is never created, so the chosen path cannot be read and the field keeps
        // "/start".
        QTest::newRow("wav file that cannot be read") << 1 << false << "missing.wav"
                                                      << "/start" << file << "Select a wav file"
                                                      << "Wav File(*.wav)";
        QTest::newRow("xml file") << 2 << false << "map.xml"
                                  << "*" << file << "Select a xml file"
                                  << "Xml File(*.xml)";
        // For an xml field, openBinFile changes nothing.
        QTest::newRow("xml file, bin flag without effect") << 2 << true << "map.xml"
                                                           << "*" << file << "Select a xml file"
                                                           << "Xml File(*.xml)";
        QTest::newRow("bin file") << 0 << true << "firmware.bin"
                                  << "*" << file << ""
                                  << "*.bin;;*.*";
        // With openBinFile set, type 7 asks for a bin file just as type 0 does.
        QTest::newRow("bin file cancelled") << 7 << true << ""
                                            << "/start" << file << ""
                                            << "*.bin;;*.*";
        QTest::newRow("bin file that cannot be read") << 0 << true << "gone.bin"
                                                      << "/start" << file << ""
                                                      << "*.bin;;*.*";
    }
    void choices()
    {
        QFETCH(int, fileType);
        QFETCH(bool, openBinFile);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        // Empty files are enough for the rows that expect their path to be taken.
        for (const char *name : {"alarm.wav", "map.xml", "firmware.bin"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The folder that the "folder" row answers with.
        QDir(m_dir.path()).mkpath(QStringLiteral("shots"));
        QWidget form;
        auto *edit = new CFileLineEdit(&form);
        edit->setGeometry(10, 10, 240, 28);
        edit->fileType = fileType;
        edit->openBinFile = openBinFile;
        edit->setText(QStringLiteral("/start"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The spy starts after setText, so setting "/start" is not counted.
        QSignalSpy changed(edit, &QLineEdit::textChanged);
        // Within the scope, the next dialog takes the path queued by answerPath instead of waiting
        // for a user, and takeShown reports what that dialog asked for.
        CDialogSeam::Scope seam;
        // An empty answer becomes a null path, which the rows use as a cancel.
        const QString path = answer.isEmpty() ? QString() : m_dir.filePath(answer);
        CDialogSeam::answerPath(path);
        QTest::mouseClick(edit->browseButton(), Qt::LeftButton);
        QCOMPARE(edit->text(), text == QLatin1String("*") ? path : text);
        // textChanged fires once when a choice replaces the text, and not at all when the text is
        // kept.
        QCOMPARE(changed.count(), text == QLatin1String("*") ? 1 : 0);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        // One click opens exactly one dialog, including the cancelled and unreadable cases.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(int(shown[0].kind), kind);
        QCOMPARE(shown[0].title, caption);
        QCOMPARE(shown[0].filter, filter);
        // A folder dialog opens in the process's current directory; a file dialog opens at the
        // field's text.
        QCOMPARE(shown[0].directory, kind == CDialogSeam::Folder ? QDir::currentPath() : QStringLiteral("/start"));
    }

    // The button is a sibling of the field over its right end, with the skin's file picture, also
    // for a field made before its form and laid out into it; it follows the field's moves and
    // hiding, and goes with it. The path is never typed: the field takes no focus.
    void buttonLiesOverTheFieldsRightEnd_data()
    {
        QTest::addColumn<bool>("laterIntoItsForm");
        QTest::newRow("made in its form") << false;
        QTest::newRow("laid out into its form later") << true;
    }
    void buttonLiesOverTheFieldsRightEnd()
    {
        QFETCH(bool, laterIntoItsForm);
        QWidget form;
        form.resize(400, 100);
        CFileLineEdit *edit = nullptr;
        // The field is made without a parent and only reaches the form through the layout, so the
        // button has to find the form after the field is reparented.
        if (laterIntoItsForm) {
            edit = new CFileLineEdit;
            auto *row = new QHBoxLayout(&form);
            // The spacing keeps the field off x = 0, so a button placed from the wrong origin
            // would show up as a wrong geometry.
            row->addSpacing(30);
            row->addWidget(edit);
        } else {
            edit = new CFileLineEdit(&form);
            edit->setGeometry(20, 30, 300, 28);
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A QPointer lets the end of the test see the button deleted together with the field.
        QPointer<QPushButton> button = edit->browseButton();
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), &form);
        QVERIFY(button->isVisible());
        QCOMPARE(button->geometry(), ButtonPlace(edit));
        // The right text margin equals the button's width, so text never runs under the button.
        QCOMPARE(edit->textMargins().right(), button->width());
        QVERIFY2(button->styleSheet().contains(CAppContext::GetInstance()->m_strResourceDir + "/Dialog/file.png"),
                 qPrintable(button->styleSheet()));
        // childAt at the button's centre finds the button, so it lies above the field and takes
        // the clicks.
        QCOMPARE(form.childAt(ButtonPlace(edit).center()), button.data());
        QCOMPARE(edit->focusPolicy(), Qt::NoFocus);

        // An uneven move in both directions, after which the button has to follow.
        edit->move(edit->x() + 17, edit->y() + 5);
        QCOMPARE(button->geometry(), ButtonPlace(edit));
        edit->hide();
        QVERIFY(!button->isVisible());
        edit->show();
        QVERIFY(button->isVisible());
        // Disabling the field disables the button as well.
        edit->setEnabled(false);
        QVERIFY(!button->isEnabled());
        delete edit;
        QVERIFY(!button);
    }
};

QTEST_MAIN(TestFileLineEdit)
#include "TestFileLineEdit.moc"
