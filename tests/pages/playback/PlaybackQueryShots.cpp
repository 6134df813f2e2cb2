// Screenshots of the record query panel with its calendar open, the search results and the download
// list with a download under way, on the device simulator:
//   playback_query_shots <folder> [skin 1|2]
// Run it under a display (xvfb-run -a -s "-screen 0 1600x1000x24" ...). Writes
// <folder>/playback-panel-skin<N>.png, playback-results-skin<N>.png and playback-downloads-skin<N>.png.
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "PlaybackQueryRig.h"
#include "pages/PageRigTools.h"
#include "app/AppStartup.h"
#include "app/CInitLanguage.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "widgets/DefDateTimeEdit.h"
#include "widgets/DefineCalendar.h"

namespace {
bool Save(QWidget *widget, const QString &path)
{
    const bool saved = widget->grab().save(path, "PNG");
    printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: playback_query_shots <folder> [skin]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int skin = argc > 2 ? atoi(argv[2]) : 1;
    QDir().mkpath(out);
    PageRigTools::PrepareShotSkin(app, skin);
    CAppContext *context = CAppContext::GetInstance();
    context->LoadImages();
    app.setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
    QTemporaryDir downloads;
    context->m_strRemoteRecordPath = downloads.filePath(QStringLiteral("remote"));

    PlaybackQueryRig rig;
    if (!rig.Setup()) {
        fprintf(stderr, "set-up failed (simulator, adapter or play library)\n");
        return 1;
    }
    const QDate day = PlaybackQueryRig::SearchDay();
    auto *start = rig.panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditStart"));
    auto *finish = rig.panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditFinish"));
    start->setDateTime(QDateTime(day, QTime(0, 0)));
    finish->setDateTime(QDateTime(day, QTime(23, 59, 59)));
    rig.panel->resize(281, 660);
    rig.page.resize(281, 660);
    rig.page.show();
    QTest::qWaitForWindowExposed(&rig.page);
    rig.panel->treeWidget()->expandAll();
    for (int c : {1, 2})
        for (QTreeWidgetItemIterator it(rig.panel->treeWidget()); *it; ++it)
            if ((*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt() == rig.fx.device
                && (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt() == c
                && (*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel)
                (*it)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(rig.panel->searchButton(), Qt::LeftButton);
    if (!rig.PumpUntil([&] { return rig.panel->searchButton()->isEnabled(); }))
        fprintf(stderr, "the search did not end\n");

    // The panel beside its start field's calendar, opened on the searched day.
    DefineCalendar *calendar = start->calendar();
    calendar->setSelectedDate(day);
    calendar->setCurrentPage(day.year(), day.month());
    calendar->timeField()->setTime(QTime(8, 0));
    calendar->resize(calendar->sizeHint());
    const QPixmap panel = rig.page.grab();
    const QPixmap popup = calendar->grab();
    const int popupTop = qMax(0, qMin(start->mapTo(&rig.page, QPoint(0, start->height())).y(),
                                      panel.height() - popup.height()));
    QPixmap both(panel.width() + popup.width() + 8, qMax(panel.height(), popupTop + popup.height()));
    both.fill(Qt::gray);
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, panel);
        painter.drawPixmap(panel.width() + 8, popupTop, popup);
    }
    const QString panelPng = out + QStringLiteral("/playback-panel-skin%1.png").arg(skin);
    printf("%s %s\n", both.save(panelPng, "PNG") ? "wrote" : "could not write", qPrintable(panelPng));

    rig.results->resize(600, 400);
    rig.results->show();
    QTest::qWaitForWindowExposed(rig.results);
    for (int row : {0, 2, 3})
        if (rig.results->table()->item(row, 0))
            rig.results->table()->item(row, 0)->setCheckState(Qt::Checked);
    Save(rig.results, out + QStringLiteral("/playback-results-skin%1.png").arg(skin));

    // Three downloads: the first done, the second under way, the third waiting.
    QTest::mouseClick(rig.results->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
    rig.downloads->resize(750, 500);
    rig.downloads->show();
    QTest::qWaitForWindowExposed(rig.downloads);
    rig.downloads->StartNextTask();
    if (!rig.PumpUntil([&] { return rig.downloads->exportedTable()->rowCount() == 1; }))
        fprintf(stderr, "the first download did not end\n");
    rig.fx.SimControl("stall device=live-0 state=1");
    rig.downloads->StartNextTask();
    DownloadTask *running = rig.downloads->TaskAtRow(rig.downloads->CurrentRow());
    if (running)
        rig.downloads->slot_DownLoadPose(ulong(running->lPlayID), 425, 1850);
    QTest::qWait(200);
    Save(rig.downloads, out + QStringLiteral("/playback-downloads-skin%1.png").arg(skin));
    auto *tabs = rig.downloads->findChild<QTabWidget *>(QStringLiteral("Expordetab"));
    tabs->setCurrentIndex(1);
    QTest::qWait(100);
    Save(rig.downloads, out + QStringLiteral("/playback-exported-skin%1.png").arg(skin));
    rig.fx.SimControl("stall device=live-0 state=0");
    rig.Teardown();
    return 0;
}
