// The Device CFG page in the program as its start builds it, on the device simulator: the device
// list's row command opens the page on the camera, and the configuration screens' preview plays
// the camera's live stream through the live module and the play library, until it is closed. With
// KORVEL_SHOTS naming a folder (run under a display; KORVEL_SKIN 1 or 2), the page playing is saved
// there as "devicecfg_skin<N>.png".
#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include "ProgramFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/TabTypes.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDeviceConfig.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "platform/configure/CConfigureScreen.h"
#include "platform/configure/ConfigureApi.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "widgets/CPortTable.h"

using namespace ProgramFixture;

class TestProgramDeviceConfig : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

    static quint64 Frames(const FrameWindow *window)
    {
        const std::shared_ptr<FrameTarget> target = FrameWindowTable::Find(window->Handle());
        return target ? target->FrameCount() : 0;
    }

private slots:
    void initTestCase()
    {
        const int skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        m_window =
            Start(m_sim, {Device(QStringLiteral("porch"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)}, skin);
        QVERIFY(m_window);
        m_window->LoginAllDevices();
    }

    void cleanupTestCase() { Finish(m_window); }

    void rowCommandOpensThePageWhosePreviewPlays()
    {
        m_window->AddNewTab();
        m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Device"))->click();
        auto *list = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES));
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->tableAll()->rowCount(), 1, kWait);
        QPushButton *config = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((config = list->tableAll()
                                               ->cellWidget(0, CDevicesWidget::COL_OPERATION)
                                               ->findChild<QPushButton *>(QStringLiteral("btnConfig")))
                                     && config->isEnabled(),
                                 kWait);
        config->click();
        auto *page = qobject_cast<CDeviceConfig *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICECFG));
        QVERIFY(page);
        QCOMPARE(m_window->currentWidget(), static_cast<QWidget *>(page));
        QVERIFY(page->host()->deviceId() > 0);
        auto *screen = qobject_cast<CConfigureScreen *>(Configure_Window());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isVisible() && screen->preview()->isVisible(), kWait);

        const int streams = SimulatorStreams(m_sim);
        auto *preview = screen->findChild<QPushButton *>(QStringLiteral("previewButton"));
        preview->click();
        CPlayWndInfo *record = CAppContext::GetInstance()->GetConfigWnd();
        QCOMPARE(Peek([&] { return record->m_nDeviceId; }), page->host()->deviceId());
        QTRY_VERIFY_WITH_TIMEOUT(Frames(screen->preview()) >= 3, kWait);
        QCOMPARE(SimulatorStreams(m_sim), streams + 1);
        // The surface paints each picture itself: the window's refresh switch must not freeze it.
        emit m_window->sig_CFGEnableRefresWnd(0, false);
        QVERIFY(screen->preview()->updatesEnabled());
        const quint64 shown = Frames(screen->preview());
        QTRY_VERIFY_WITH_TIMEOUT(Frames(screen->preview()) >= shown + 3, kWait);
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QPixmap shot = m_window->grab();
            // The video is drawn on the preview's surface by the renderer, not by the widget.
            QPainter(&shot).drawImage(
                QRect(m_window->mapFromGlobal(screen->preview()->mapToGlobal(QPoint())), screen->preview()->size()),
                screen->preview()->CurrentFrame());
            const QString path =
                QStringLiteral("%1/devicecfg_skin%2.png").arg(shots).arg(CAppContext::GetInstance()->m_nStyle);
            qInfo("%s %s", shot.save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }

        preview->click();
        QCOMPARE(Peek([&] { return record->m_nPlayState; }), 0);
        QTRY_COMPARE_WITH_TIMEOUT(SimulatorStreams(m_sim), streams, kWait);
    }
};

QTEST_MAIN(TestProgramDeviceConfig)
#include "TestProgramDeviceConfig.moc"
