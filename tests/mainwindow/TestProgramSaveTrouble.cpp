// The device list's file "data.xml" when the data folder takes no write (a full disk, a read-only
// folder), in the program as main() builds it on the device simulator: a device edited in the
// device list is kept in memory and the operator is told once, however many edits follow; the
// store's writer saves the edits once the folder takes writes again, and that is told too. What
// the close cannot write is told in a box and in the diagnostic log.
#include <QtTest>

#include "CloseByButton.h"
#include "DeviceByName.h"
#include "mainwindow/ProgramFixture.h"
#include "mainwindow/SaveTroubleText.h"
#include "model/SaveTroubleNotice.h"
#include "model/UnwritableFolder.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/settings/SettingsFixture.h"
#include "widgets/CDialogSeam.h"

#include <QPushButton>
#include <atomic>
#include <memory>

using namespace ProgramFixture;

namespace {
// Far below "data.xml" with one device.
const rlim_t kFullAt = 100;

QString DataPath()
{
    return CDataCenter::GetInstance()->DataFilePath();
}

QByteArray DataText()
{
    QFile file(DataPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The saves of the device store begun so far (a small store's save is one render step).
std::atomic<int> g_saves{0};
void CountSave(void *)
{
    ++g_saves;
}
} // namespace

class TestProgramSaveTrouble : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_gate = 0;
    QStringList m_toasts; // every toast shown so far

    int Told(const QString &text)
    {
        m_toasts << SettingsFixture::TakeToasts();
        return m_toasts.count(text);
    }

    // The operator renames the device in the device list: its row's Modify button, the new name,
    // Save.
    void Rename(const QString &name)
    {
        auto *page = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
        QVERIFY(page);
        m_window->setCurrentWidget(page);
        CDeviceTableView *table = page->tableAll();
        const int id = m_gate;
        int row = -1;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->text(r, CDevicesWidget::COL_NAME) == DeviceName(id))
                row = r;
        QVERIFY(row >= 0);
        auto *modify = table->cellWidget(row, CDevicesWidget::COL_OPERATION)
                           ->findChild<QPushButton *>(QStringLiteral("btnModify"));
        QVERIFY(modify);
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([name](QDialog *dialog) {
            auto *edit = qobject_cast<CDeviceAddDialog *>(dialog);
            if (!edit)
                return 0;
            edit->form().lineDeviceName->setText(name);
            QTest::mouseClick(edit->form().btnadd, Qt::LeftButton);
            return edit->result();
        });
        QTest::mouseClick(modify, Qt::LeftButton);
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QCOMPARE(DeviceName(id), name);
    }

    static QString DeviceName(int id)
    {
        DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(id);
        if (!device)
            return QString();
        QString name = QString::fromUtf8(device->DevName);
        device->Release();
        return name;
    }

private slots:
    void initTestCase()
    {
        UnwritableFolder::PrepareEarly();
        // The writer's tries come every thirtieth cycle.
        XMLDeviceInfo::SetCycleIntervalMs(20);
        XMLDeviceInfo::SetSaveRenderProbe(&CountSave, nullptr);
        CHintDialog::Times times;
        times.stayMs = times.closeMs = 600000;
        CHintDialog::SetTimes(times);
        m_window = Start(m_sim, {Device(QStringLiteral("gate"), QStringLiteral("Ferrund"), QStringLiteral("NVR"), 1)});
        QVERIFY(m_window);
        m_gate = DeviceId(QStringLiteral("gate"));
        QVERIFY(m_gate > 0);
    }

    void cleanupTestCase()
    {
        Finish(m_window);
        XMLDeviceInfo::SetSaveRenderProbe(nullptr, nullptr);
    }

    void anEditThatCannotBeSavedIsKeptAndToldOnce_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full disk") << true;
        QTest::newRow("read-only folder") << false;
    }
    void anEditThatCannotBeSavedIsKeptAndToldOnce()
    {
        QFETCH(bool, full);
        const QString notWritten = SaveTroubleText::Text(SaveTroubleNotice::NOT_WRITTEN_KEPT, DataPath());
        const QString writtenAgain = SaveTroubleText::Text(SaveTroubleNotice::WRITTEN_AGAIN, DataPath());
        const QString first = full ? QStringLiteral("Gate full A") : QStringLiteral("Gate locked A");
        const QString second = full ? QStringLiteral("Gate full B") : QStringLiteral("Gate locked B");
        m_toasts.clear();
        {
            UnwritableFolder unwritable(WindowDataDir(), full ? kFullAt : 0);
            if (!unwritable.Ready())
                QSKIP(qPrintable("the data folder cannot be made read-only here: " + unwritable.Why()));
            Rename(first);
            QTRY_COMPARE_WITH_TIMEOUT(Told(notWritten), 1, kWait);
            const int saves = g_saves.load();
            Rename(second);
            // The edit's own save and the writer's next try fail, and are not told again.
            QTRY_VERIFY_WITH_TIMEOUT(g_saves.load() >= saves + 2, kWait);
            QCOMPARE(Told(notWritten), 1);
            QVERIFY(!DataText().contains(first.toUtf8()));
            QVERIFY(CDataCenter::GetInstance()->GetDeviceStore()->IsChanged());
        }
        QTRY_COMPARE_WITH_TIMEOUT(Told(writtenAgain), 1, kWait);
        QVERIFY(DataText().contains("DevName=\"" + second.toUtf8() + '"'));
        QCOMPARE(Told(notWritten), 1);
    }

    // At the end no toast is seen: what could not be written is told in a box and in the log, the
    // device list and the last pages the demo's set-up keeps ("Resume last page") alike.
    void aCloseThatCannotSaveTellsInABox()
    {
        UnwritableFolder unwritable(WindowDataDir(), kFullAt);
        Rename(QStringLiteral("Gate at the end"));
        QCOMPARE(CAppContext::GetInstance()->m_nInitMode, 2);
        const QString lost = SaveTroubleText::LostAtClose(DataPath()) + QLatin1Char('\n')
            + SaveTroubleText::PagesLostAtClose(WindowDataDir() + QStringLiteral("/LastPage.xml"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(lost));
        CDialogSeam::Scope seam;
        // The close button in the application's loop: its end saves what the close leaves.
        QCOMPARE(QuitByCloseButton(*m_window, kWait), int(FatherTabWidget::EXIT_CODE_USER));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 2); // the close's question, then what it could not write
        QCOMPARE(shown[1].className, QStringLiteral("CInformation"));
        QCOMPARE(shown[1].text, lost);
        m_window.reset();
    }
};

QTEST_MAIN(TestProgramSaveTrouble)
#include "TestProgramSaveTrouble.moc"
