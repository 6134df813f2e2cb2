// Screenshots of the system settings dialog and of the log page with results, in the real main
// window, both skins: settings_shots <folder>, under a display
// (scripts/virtual-x.sh -s "-screen 0 1600x1000x24" .../settings_shots/bin/settings_shots /tmp/shots).
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

#include "ShotsProgram.h"
#include "mainwindow/CGuiCenter.h"
#include "pages/settings/CLogWidget.h"
#include "pages/settings/CSystemConfig.h"
#include "widgets/DefDateTimeEdit.h"

namespace {
// Renders the widget off screen to a PNG at the path, prints "wrote" or "FAILED" with the path,
// and returns whether the save worked so the caller can combine results.
bool Save(QWidget *widget, const QString &path)
{
    const bool saved = widget->grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

DEVICE_INFO Device(const char *name, int port)
{
    DEVICE_INFO d;
    d.Clear();
    qstrncpy(d.DevName, name, sizeof d.DevName);
    qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
    d.Port = port;
    d.DevFac = 2;
    d.TotalChannel = 4;
    return d;
}

int RunSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    XMLDeviceInfo::CreateDefaultFile(WindowDataDir());
    CAppContext *context = StartAsAdministrator(app);
    context->LoadImages();
    context->m_nMenuRights = 0xFFFF;
    const int skin = context->m_nStyle;
    FatherTabWidget window;
    window.resize(1200, 700);
    window.show();
    QList<int> ids;
    // Each device is added through the window, then looked up by address and port to learn the ID
    // the data center gave it; a missing record ends the child with exit code 1.
    for (const auto &d : {Device("Front door", 9400), Device("Parking", 9401), Device("Warehouse", 9402)}) {
        window.AddDevice(d);
        DEVICE_INFO *stored = CDataCenter::GetInstance()->FindDeviceByAddressPort(
            QByteArray("127.0.0.1:" + QByteArray::number(d.Port)).constData());
        if (!stored)
            return 1;
        ids << stored->ID;
        // The lookup hands back a record that must be released once its ID is read.
        stored->Release();
    }
    const QDateTime day(QDate::currentDate(), QTime(8, 0));
    const int types[] = {1, 3, 0, 7, 11, 12, 2, 4};
    // The 24 records spread over the three devices (i % 3), four channels and eight event types,
    // 1357 s apart from 8:00; the last, i = 23, lands 31211 s later, at 16:40:11.
    for (int i = 0; i < 24; ++i) {
        AlarmEventRecord r;
        r.deviceId = ids.at(i % 3);
        r.channel = uint8_t(i % 4);
        r.eventType = uint8_t(types[i % 8]);
        r.time = day.addSecs(i * 1357).toSecsSinceEpoch();
        CDataCenter::GetInstance()->GetProcessInfoDb()->InsertAlarmLog(r);
    }
    window.slot_TabOpen(TAB_LOG, 0);
    auto *page = qobject_cast<CLogWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_LOG, 0));
    if (!page)
        return 1;
    page->findChild<QComboBox *>(QStringLiteral("cmbLogType"))->setCurrentIndex(1);
    // One hour before the first record, so the search window starts before every inserted alarm.
    page->findChild<DefDateTimeEdit *>(QStringLiteral("dteStartTime"))->setDateTime(day.addSecs(-3600));
    page->findChild<QPushButton *>(QStringLiteral("btnSearch"))->click();
    QTest::qWait(300);
    bool ok = Save(&window, QStringLiteral("%1/log_page_skin%2.png").arg(folder).arg(skin));

    CSystemConfig dialog;
    dialog.resize(800, 600);
    dialog.show();
    QTest::qWait(300);
    // Save runs first so every shot is taken even after an earlier failure; the skin number in
    // each name keeps the two children's files apart.
    ok = Save(&dialog, QStringLiteral("%1/settings_skin%2.png").arg(folder).arg(skin)) && ok;
    dialog.findChild<QPushButton *>(QStringLiteral("btnRecord"))->click();
    QTest::qWait(800);
    ok = Save(&dialog, QStringLiteral("%1/settings_record_skin%2.png").arg(folder).arg(skin)) && ok;
    // Exit code 0 only when all three shots were written.
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    return RunShotsForEachSkin(argc, argv, RunSkin);
}
