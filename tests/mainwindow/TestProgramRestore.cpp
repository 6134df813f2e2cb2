// The pages and live windows open at the last close come back at the next start, in the program as
// main() builds it, on the device simulator: the files the last run left ("LastPage.xml" with a live
// page and the event page, "preview.xml" with a layout of four windows and three channels) are
// restored by a fresh main window, whose windows play once the recorder is logged in; a window
// whose device id does not read as one stays free.
#include <QtTest>

#include "mainwindow/CTabPages.h"
#include "mainwindow/DemoInstallation.h"
#include "model/CDataCenter.h"
#include "pages/liveview/CImageAdjustDialog.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CPUandRAM.h"

#include <QSlider>
#include <mutex>

namespace {
const int kWait = 90000;

CPlayWndInfo *Record(int window)
{
    return CAppContext::GetInstance()->GetPreviewWnd(0, window);
}

bool ShowsVideo(CLiveViewWidget *page, int window)
{
    return !page->Grid()->GetHWND(window)->CurrentFrame().isNull();
}

bool WriteData(const char *name, const QByteArray &text)
{
    QFile file(CAppContext::GetInstance()->m_strDataDir + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}
} // namespace

class TestProgramRestore : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;

private slots:
    void initTestCase()
    {
        CPUandRAM::SetIntervals(3600 * 1000, 1000);
        QVERIFY(
            m_sim.start({QStringLiteral("name=\"hall\" family=\"Ferrund\" kind=\"NVR\" channels=\"4\" user=\"admin\" "
                                        "password=\"admin\" width=\"176\" height=\"144\"")}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml")), 1));
        QVERIFY(StartDemoProgram());
        CAppContext *context = CAppContext::GetInstance();
        context->m_nInitMode = 2;
        context->m_bRecoverPreview = true;
    }

    void pagesAndChannelsComeBack()
    {
        CDataCenter *center = CDataCenter::GetInstance();
        DEVICE_INFO *first = center->GetFirstDevice();
        QVERIFY(first);
        const int device = first->ID;
        first->Release();
        // (window, channel) of the last run; window 2 was free.
        const QList<QPair<int, int>> opened{{0, 1}, {1, 3}, {3, 0}};
        QByteArray windows;
        for (const auto &w : opened)
            windows += "<Wnd WndNo=\"" + QByteArray::number(w.first) + "\" RealPlayType=\"2\" DevID=\""
                + QByteArray::number(device) + "\" ChannelNo=\"" + QByteArray::number(w.second)
                + "\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"1\" />";
        // Window 2 names the device beyond 32 bits: it stays free, not opened on the low bits.
        windows += "<Wnd WndNo=\"2\" RealPlayType=\"2\" DevID=\"" + QByteArray::number(device + (qint64(1) << 32))
            + "\" ChannelNo=\"2\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"1\" />";
        QVERIFY(WriteData("preview.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<preview><monitor ScreenNumber=\"40\" "
                          "bProj=\"0\" ProjName=\"\">"
                              + windows + "</monitor></preview>\n"));
        QVERIFY(WriteData("LastPage.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<LastPage><Page No=\"-1\" "
                          "Current=\"1\" X=\"0\" Y=\"0\"><Tab tabType=\"5\" /><Tab tabType=\"2\" />"
                          "</Page></LastPage>\n"));

        FatherTabWidget window;
        window.resize(1280, 900);
        window.RestoreLastPage();
        window.show();
        QCOMPARE(window.count(), 2);
        QCOMPARE(window.PageName(0), CTabPages::Title(TAB_EVENT));
        QCOMPARE(window.currentIndex(), 1);
        auto *page = qobject_cast<CLiveViewWidget *>(window.currentWidget());
        QVERIFY(page);
        QCOMPARE(page->PageIndex(), 0);
        int a = 0, b = 0;
        page->Grid()->GetPageNo(a, b);
        QCOMPARE(a, 4);
        for (const auto &w : opened) {
            QTRY_VERIFY2_WITH_TIMEOUT(ShowsVideo(page, w.first), qPrintable(QString::number(w.first)), kWait);
            QCOMPARE(Record(w.first)->m_nDeviceId, device);
            QCOMPARE(Record(w.first)->m_nChannel, w.second);
            QCOMPARE(Record(w.first)->m_nStreamType, 2);
        }
        QCOMPARE(Record(2)->m_nPlayState, 0);

        // Image adjust reaches the play library of the active window, and each window keeps its own.
        CAppContext *context = CAppContext::GetInstance();
        CImageAdjustDialog *adjust = page->ImageAdjust();
        // The pump emits the colours on its own thread: they are kept under a standard mutex.
        std::mutex colorMutex;
        QList<QList<QVariant>> colors;
        QObject::connect(
            &window, &FatherTabWidget::sig_setColor, &window,
            [&](int brightness, int contrast, int saturation, int hue) {
                std::lock_guard<std::mutex> lock(colorMutex);
                colors << QList<QVariant>{brightness, contrast, saturation, hue};
            },
            Qt::DirectConnection);
        const auto activate = [&](int w) {
            window.setActiceWnd(w);
            QTRY_COMPARE(context->m_nActiveWnd[0], w);
            context->m_nCurrentLivePage = 0;
        };
        const auto lastColors = [&]() -> QList<QVariant> {
            std::lock_guard<std::mutex> lock(colorMutex);
            return colors.isEmpty() ? QList<QVariant>() : colors.last();
        };
        // The device's values of window w, as they come back through the main window.
        const auto load = [&](int w) -> QList<QVariant> {
            activate(w);
            {
                std::lock_guard<std::mutex> lock(colorMutex);
                colors.clear();
            }
            adjust->LoadWindowColor(w);
            for (int waited = 0; lastColors().isEmpty() && waited < kWait; waited += 50)
                QTest::qWait(50);
            const QList<QVariant> got = lastColors();
            return got.isEmpty() ? QList<QVariant>{-1, -1, -1, -1} : got;
        };
        activate(0);
        adjust->Brightness()->setValue(100);
        adjust->Contrast()->setValue(30);
        QCOMPARE(load(1).at(0).toInt(), 64);
        QCOMPARE(load(1).at(1).toInt(), 64);
        const QList<QVariant> kept = load(0);
        QCOMPARE(kept.at(0).toInt(), 100);
        QCOMPARE(kept.at(1).toInt(), 30);

        for (const auto &w : opened)
            CRealPlayHandle::GetInstance()->CloseChannelWindows(device, w.second);
        for (const auto &w : opened)
            QTRY_VERIFY_WITH_TIMEOUT(!CAppContext::GetInstance()->FindOpenPreviewWnd(device, w.second), kWait);
        window.on_closeBtn_clicked(false, false);
    }
};

QTEST_MAIN(TestProgramRestore)
#include "TestProgramRestore.moc"
