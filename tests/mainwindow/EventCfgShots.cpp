// Saves screenshots of the Event CFG page in the main window: its weekly arming schedule and its
// link-video table, in both skins: eventcfg_shots <folder>, under a display (scripts/virtual-x.sh ...).
#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <cstdio>

#include "ShotsProgram.h"
#include "mainwindow/CGuiCenter.h"
#include "model/CAlarmLinkEvent.h"
#include "pages/events/CEventCfg.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "pages/recordplan/CRecordTable.h"
#include "pages/recordplan/CRecordTimeWidget.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CIconButton.h"
#include "widgets/LoginTreeItem.h"

namespace {
// Adds a device under the group and stamps a login handle on its stored record, so pages treat it
// as logged in; the port is derived from the handle, so handle 1 gives 9001 and handle 2 gives
// 9002.
int AddLoggedIn(int group, const char *name, int channels, int handle)
{
    DEVICE_INFO d;
    d.Clear();
    d.OrgID = group;
    qstrncpy(d.DevName, name, sizeof d.DevName);
    qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
    d.Port = 9000 + handle;
    d.TotalChannel = channels;
    d.AlarmChannel = 2;
    d.DevType = 2;
    CDataCenter *center = CDataCenter::GetInstance();
    const int id = center->AddDevice(&d, 1);
    // When the lookup finds nothing, the handle stays unset but the id is still returned; Release
    // is called only on a found record.
    if (DEVICE_INFO *stored = center->FindDevice(id)) {
        stored->loginHandle = handle;
        stored->Release();
    }
    return id;
}

bool save(QWidget &widget, const QString &path)
{
    // Queued events run first, so the grab shows the state set just before the call.
    QApplication::processEvents();
    const bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

void SetPeriod(DefencePeriod &p, int bh, int bm, int eh, int em)
{
    // Seconds are always zero: SetPeriod(p, 18, 0, 24, 0) gives 18:00:00 to 24:00:00.
    p = DefencePeriod{bh, bm, 0, eh, em, 0};
}

int runSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    StartAsAdministrator(app);
    // The skin number goes only into the file names; text that is not a number reads as 0.
    const int skin = QString::fromLocal8Bit(argv[3]).toInt();
    CDataCenter *center = CDataCenter::GetInstance();
    // With no data file yet, a default one is written and reloaded, so that a root group exists
    // for the devices.
    if (!QFile::exists(center->DataFilePath())) {
        XMLDeviceInfo::CreateDefaultFile(center->GetOrgDir());
        center->LoadAll();
    }
    GroupOrgRecord root;
    if (center->GetFirstGroupOrg(&root) != 0) {
        std::printf("FAILED: no root group\n");
        return 1;
    }
    // Gate has 4 channels on handle 1 and Yard has 2 on handle 2.
    const int gate = AddLoggedIn(root.nId, "Gate", 4, 1);
    const int yard = AddLoggedIn(root.nId, "Yard", 2, 2);

    FatherTabWidget window;
    window.resize(1280, 800);
    window.show();
    window.AddNewTab();
    window.slot_TabOpen(TAB_EVENTCFG);
    auto *page = qobject_cast<CEventCfg *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENTCFG));
    if (!page) {
        std::printf("FAILED: no Event CFG page\n");
        return 1;
    }
    // Gate's channel 0 is made current before the Open and Sound buttons are clicked, as an
    // operator would do it.
    page->SourceTree()->Tree()->setCurrentItem(
        LoginTreeItem(page->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, gate, 0));
    page->OpenButton()->click();
    page->SoundButton()->click();
    // Armed at night on working days, all day at the weekend.
    CAlarmLinkEvent *motion = page->CurrentEvent();
    // Days 1 to 5 are cleared of every period first, so none stays from before; each then gets
    // 00:00–07:30 and 18:00–24:00, and day 3 also gets 12:00–13:15.
    for (int day = 1; day <= 5; ++day) {
        DefencePeriod *periods = motion->Day(day);
        for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i)
            periods[i] = DefencePeriod();
        SetPeriod(periods[0], 0, 0, 7, 30);
        SetPeriod(periods[1], 18, 0, 24, 0);
        if (day == 3)
            SetPeriod(periods[2], 12, 0, 13, 15);
    }
    page->slot_currentRowChanged(0);
    // The video window's drag signal is emitted directly for Gate channel 0 and Yard channel 1,
    // with 0 and 2 as the second argument.
    emit page->VideoWnd()->sig_DragEvent(LoginTreeItem(page->ChannelTree(), CLoginDeviceTree::KIND_CHANNEL, gate, 0),
                                         0);
    emit page->VideoWnd()->sig_DragEvent(LoginTreeItem(page->ChannelTree(), CLoginDeviceTree::KIND_CHANNEL, yard, 1),
                                         2);
    page->AlarmTypeList()->setCurrentRow(0);

    bool ok = true;
    page->Tabs()->setCurrentIndex(2);
    // The save comes before "&& ok", so every shot is still taken after an earlier one failed.
    ok = save(window, QStringLiteral("%1/eventcfg_schedule_skin%2.png").arg(folder).arg(skin)) && ok;
    page->Tabs()->setCurrentIndex(1);
    ok = save(window, QStringLiteral("%1/eventcfg_linkvideo_skin%2.png").arg(folder).arg(skin)) && ok;
    // The record plan page with its week: the entrance every working night, motion all day,
    // alarms at the weekend.
    window.slot_TabOpen(TAB_RECORDPLAN);
    auto *plan = qobject_cast<CRecordPlanWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_RECORDPLAN));
    if (!plan) {
        std::printf("FAILED: no Record Plan page\n");
        return 1;
    }
    plan->slot_ChannelDouble(gate, 0);
    plan->slot_ChannelDouble(yard, 1);
    ok = save(window, QStringLiteral("%1/recordplan_channels_skin%2.png").arg(folder).arg(skin)) && ok;
    plan->PlanTabButton()->click();
    // Days 0 and 6 count as the weekend: their first period, 00:00–06:30, is ALARM, while on other
    // days it is REGULAR. Every day gets MD over the whole day, and working days also get REGULAR
    // from 19:00 to 24:00.
    for (int day = 0; day < CRecordTimeWidget::DAYS; ++day) {
        RecordPeriod *periods = plan->Week()->DayTable(day)->m_periods;
        const bool weekend = day == 0 || day == 6;
        periods[0] = RecordPeriod{0, 0, 0, 6, 30, 0, 0, weekend ? RecordPeriod::ALARM : RecordPeriod::REGULAR};
        periods[1] = RecordPeriod{0, 0, 0, 24, 0, 0, 0, RecordPeriod::MD};
        if (!weekend)
            periods[2] = RecordPeriod{19, 0, 0, 24, 0, 0, 0, RecordPeriod::REGULAR};
    }
    ok = save(window, QStringLiteral("%1/recordplan_week_skin%2.png").arg(folder).arg(skin)) && ok;
    window.on_closeBtn_clicked(false, false);
    // Returns 0 only when every shot was saved.
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    return RunShotsForEachSkin(argc, argv, runSkin);
}
