// Stores written by hand that the program cannot take whole, met in the program as main() builds
// it on the device simulator: the start keeps a copy of each and tells the operator before any
// page saves; the pages then show every record that could be read and save them, and the copy
// keeps the rest. Ids given twice are told apart; where no id is left, an addition is refused
// with a message.
#include <QtTest>

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "model/XMLMonitorScheme.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CTourTaskWidget.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "pages/recordplan/CChannelItem.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "pages/users/StartupLogin.h"
#include "widgets/CDialogSeam.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

using namespace ProgramFixture;

namespace {
QString DataFile(const QString &name)
{
    return WindowDataDir() + QLatin1Char('/') + name;
}

QByteArray Read(const QString &name)
{
    QFile file(DataFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString &name, const QByteArray &text)
{
    QFile file(DataFile(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// The id that the demo's data-folder maker gave the device of that name.
QByteArray StoredDeviceId(const QByteArray &name)
{
    const QRegularExpression device(
        QStringLiteral("<Device ID=\"(\\d+)\"[^>]* DevName=\"%1\"").arg(QString::fromUtf8(name)));
    return device.match(QString::fromUtf8(Read(QStringLiteral("data.xml")))).captured(1).toUtf8();
}
} // namespace

class TestProgramKeptStores : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    QByteArray m_backup;
    QByteArray m_plans;
    QString m_told;

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({Device(QStringLiteral("gate"), QStringLiteral("Ferrund"), QStringLiteral("NVR"), 4)}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        const QByteArray gate = StoredDeviceId("gate");
        QVERIFY(!gate.isEmpty());
        // The record plan's channels: the second has lost its name.
        auto channel = [&gate](int number, const QByteArray &name) {
            return "<Channel DevID=\"" + gate + "\" ChannelNo=\"" + QByteArray::number(number) + "\""
                + (name.isEmpty() ? QByteArray() : " Name=\"" + name + "\"") + " channeltype=\"2\" />";
        };
        m_backup = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<BackupManager><Maininfo Name=\"\" PacketTime=\"15\" "
                   "Cover=\"0\" Reservetime=\"5\" Linkpackettime=\"1\" /><ChannelS>"
            + channel(0, "Channel0") + channel(1, QByteArray()) + channel(2, "Channel2")
            + "</ChannelS></BackupManager>\n";
        // Two tour plans whose ids both read as 44 in 8 bits.
        m_plans = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme><Plans idCreator=\"44\">"
                  "<Plan idPlan=\"44\" name=\"Hall\" /><Plan idPlan=\"300\" name=\"Yard\" /></Plans></MonitorScheme>\n";
        QVERIFY(Write(QStringLiteral("backup.xml"), m_backup));
        QVERIFY(Write(QStringLiteral("MonitorScheme.xml"), m_plans));
        // The record plan page, which no tile opens, was open at the end of the last run.
        QVERIFY(WriteLastPages({TAB_RECORDPLAN}));

        QVERIFY(StartDemoProgram());
        // As main() does: the window loads the stores and restores the last pages, the operator is
        // told, then it shows.
        m_window = std::make_unique<FatherTabWidget>(nullptr, &StartRegistry());
        m_window->RestoreLastPage();
        {
            CDialogSeam::Scope seam;
            StartupLogin::TellKeptFiles(&StartRegistry());
            const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].className, QStringLiteral("CInformation"));
            m_told = shown[0].text;
        }
        m_window->resize(1024, 768);
        m_window->show();
    }

    void cleanupTestCase() { Finish(m_window); }

    // The channel after the nameless one is on the record plan page and survives its save; the
    // copy told at the start keeps the file as it was.
    void theRecordPlanSavesEveryChannelItCouldRead()
    {
        QVERIFY2(m_told.contains(DataFile(QStringLiteral("backup.xml.damaged"))), qPrintable(m_told));
        QCOMPARE(Read(QStringLiteral("backup.xml.damaged")), m_backup);
        auto *page = qobject_cast<CRecordPlanWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_RECORDPLAN));
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        const QList<CChannelItem *> cards = page->findChildren<CChannelItem *>();
        QCOMPARE(cards.size(), 2);
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(0); // no restart of the record program
        // The channel tab's save button (the plan tab has one of that name too).
        auto *save =
            page->findChild<QWidget *>(QStringLiteral("widget_3"))->findChild<QPushButton *>(QStringLiteral("btnSave"));
        QVERIFY(save && save->isVisible());
        QTest::mouseClick(save, Qt::LeftButton);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, Tr("RecordPlan.Restart the backup progress to use the configure?"));
        const QByteArray saved = Read(QStringLiteral("backup.xml"));
        QVERIFY2(saved.contains("ChannelNo=\"0\" Name=\"Channel0\""), saved.constData());
        QVERIFY2(saved.contains("ChannelNo=\"2\" Name=\"Channel2\""), saved.constData());
        QCOMPARE(Read(QStringLiteral("backup.xml.damaged")), m_backup);
    }

    // The two plans of one id are two on the Tour & Task page: deleting one leaves the other.
    void tourPlansOfOneIdAreDeletedApart()
    {
        QVERIFY2(m_told.contains(DataFile(QStringLiteral("MonitorScheme.xml.damaged"))), qPrintable(m_told));
        QCOMPARE(Read(QStringLiteral("MonitorScheme.xml.damaged")), m_plans);
        auto *page = qobject_cast<CTourTaskWidget *>(PageOf(*m_window, TAB_TOURTASK, QStringLiteral("TourTask")));
        QVERIFY(page);
        auto *list = page->findChild<QListWidget *>(QStringLiteral("Tourlist"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("Yard"));
        list->item(1)->setCheckState(Qt::Checked);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
        QCOMPARE(list->count(), 1);
        const QByteArray saved = Read(QStringLiteral("MonitorScheme.xml"));
        QVERIFY2(saved.contains("name=\"Hall\"") && !saved.contains("name=\"Yard\""), saved.constData());
    }

    // With every plan id in use, the Add button is refused with a message.
    void aTourPlanBeyondTheLastIdIsRefused()
    {
        auto *page = qobject_cast<CTourTaskWidget *>(PageOf(*m_window, TAB_TOURTASK, QStringLiteral("TourTask")));
        QVERIFY(page);
        auto *list = page->findChild<QListWidget *>(QStringLiteral("Tourlist"));
        auto *add = page->findChild<QPushButton *>(QStringLiteral("btnAdd"));
        CDialogSeam::Scope seam;
        while (list->count() < XMLMonitorScheme::kPlanIds)
            QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(CDialogSeam::takeShown().isEmpty());
        QTest::mouseClick(add, Qt::LeftButton);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, Tr("TourTask.Every tour plan id is in use."));
        QCOMPARE(list->count(), XMLMonitorScheme::kPlanIds);
        QCOMPARE(CDataCenter::GetInstance()->GetMonitorScheme()->Plans().size(), XMLMonitorScheme::kPlanIds);
    }

    // With every view id given out, the views tree's New Group is refused with a message and the
    // file is left as it was.
    void aViewGroupBeyondTheLastIdIsRefused()
    {
        const QByteArray full = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo><MaxID value=\"2147483647\" />"
                                "<ViewGroud><Groud id=\"0\" Name=\"ViewGroud\" /></ViewGroud><View /></ViewInfo>\n";
        QVERIFY(Write(QStringLiteral("viewinfo.xml"), full));
        auto *live = qobject_cast<CLiveViewWidget *>(PageOf(*m_window, TAB_LIVEVIEW, QStringLiteral("LiveView")));
        QVERIFY(live);
        QTest::mouseClick(live->findChild<QPushButton *>(QStringLiteral("btnView")), Qt::LeftButton);
        CViewTreeWidget *views = live->findChild<CViewTreeWidget *>();
        QVERIFY(views && views->isVisible());
        CDialogSeam::Scope seam;
        QScopedPointer<QMenu> menu(views->BuildMenu(QModelIndex()));
        menu->actions().first()->trigger();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, Tr("LiveView.Every view id has been given out."));
        QCOMPARE(Read(QStringLiteral("viewinfo.xml")), full);
    }
};

QTEST_MAIN(TestProgramKeptStores)
#include "TestProgramKeptStores.moc"
