// Screenshots of the playback page's record search on the device simulator: the page with its
// Device panel after a search over two channels and the start field's calendar beside it, the
// results dialog over the page with a result playing in the active window, and the download list
// with one download done and one under way:
//   playback_query_shots <folder> [skin 1|2]
// Run it under a display (scripts/virtual-x.sh -s "-screen 0 1600x1000x24" ...). Writes
// <folder>/playback-panel-skin<N>.png, playback-results-skin<N>.png, playback-downloads-skin<N>.png
// and playback-exported-skin<N>.png.
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "PlaybackPageRig.h"
#include "PlaybackTestTools.h"
#include "model/UserRights.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "widgets/DefDateTimeEdit.h"
#include "widgets/DefineCalendar.h"

namespace {
bool Save(const QPixmap &picture, const QString &path)
{
    const bool saved = picture.save(path, "PNG");
    printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString out;
    int skin = 1;
    if (!PageRigTools::StartShots(app, argc, argv, &out, &skin))
        return 2;
    CAppContext *context = CAppContext::GetInstance();
    context->LoadImages();
    context->m_mapChannelRights = UserRights::AdminChannelMap();
    QTemporaryDir data;
    context->m_strRemoteRecordPath = data.filePath(QStringLiteral("remote"));
    PlaybackPageRig rig;
    rig.fx.SetMainSize(704, 576);
    if (!rig.Setup(4, data.path())) {
        fprintf(stderr, "set-up failed (simulator, adapter or play library)\n");
        return 1;
    }
    CPlayBackWidget *page = rig.page;
    page->resize(1280, 760);
    page->show();
    if (!QTest::qWaitForWindowExposed(page))
        fprintf(stderr, "the page did not show\n");
    CPlaybackMenuwnd *panel = page->DevicePanel();
    CSeachResultsDialog *results = page->ResultsDialog();
    CDownloadDialog *downloads = page->DownloadDialog();

    // A search of channels 2 and 3 over the busier day of the last 24 hours.
    const QDate day = PlaybackTestTools::SearchDay();
    auto *start = panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditStart"));
    panel->treeWidget()->expandAll();
    PlaybackTestTools::StartSearch(panel, rig.fx.device, {1, 2}, day);
    if (!QTest::qWaitFor([&] { return panel->searchButton()->isEnabled() && results->table()->rowCount() > 0; }, 60000))
        fprintf(stderr, "the search found nothing\n");
    results->hide();

    // The page beside the start field's calendar, opened on the searched day.
    DefineCalendar *calendar = start->calendar();
    calendar->setSelectedDate(day);
    calendar->setCurrentPage(day.year(), day.month());
    calendar->timeField()->setTime(QTime(8, 0));
    calendar->resize(calendar->sizeHint());
    QTest::qWait(300);
    const QPixmap shot = page->grab();
    const QPixmap popup = calendar->grab();
    const QPoint below = start->mapTo(page, QPoint(0, start->height()));
    QPixmap both(shot.width() + popup.width() + 8, qMax(shot.height(), below.y() + popup.height()));
    both.fill(Qt::gray);
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, shot);
        painter.drawPixmap(shot.width() + 8, qMin(below.y(), both.height() - popup.height()), popup);
    }
    Save(both, out + QStringLiteral("/playback-panel-skin%1.png").arg(skin));

    // The results over the page, with the last recording of the list playing in window 1.
    page->slot_ShowSearchResult();
    if (!QTest::qWaitForWindowExposed(results))
        fprintf(stderr, "the results did not show\n");
    const int last = results->table()->rowCount() - 1;
    if (last >= 0) {
        QTest::mouseClick(results->table()->cellWidget(last, 3)->findChild<QPushButton *>(QStringLiteral("btnPlay")),
                          Qt::LeftButton);
        if (!rig.WaitFrames(0, 25, 60000))
            fprintf(stderr, "window 1 shows no video\n");
    }
    page->slot_ShowSearchResult();
    for (int row : {0, 2, 3})
        if (results->table()->item(row, 0))
            results->table()->item(row, 0)->setCheckState(Qt::Checked);
    QTest::qWait(300);
    QPixmap over = page->grab();
    {
        QPainter painter(&over);
        painter.drawPixmap(results->mapToGlobal(QPoint()) - page->mapToGlobal(QPoint()), results->grab());
    }
    Save(over, out + QStringLiteral("/playback-results-skin%1.png").arg(skin));

    // Three downloads through the page: the first done, the second under way, the third waiting.
    QTest::mouseClick(results->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
    if (!QTest::qWaitForWindowExposed(downloads))
        fprintf(stderr, "the download list did not show\n");
    if (!QTest::qWaitFor([&] { return downloads->exportedTable()->rowCount() == 1; }, 60000))
        fprintf(stderr, "the first download did not end\n");
    rig.fx.SimControl("stall device=live-0 state=1");
    if (!QTest::qWaitFor([&] { return downloads->Busy(); }, 60000))
        fprintf(stderr, "the second download did not start\n");
    // The stalled download's own first reports, then one as its progress half-way would bring it.
    QTest::qWait(1000);
    DownloadTask *running = downloads->TaskAtRow(downloads->CurrentRow());
    if (running)
        downloads->DownLoadPose(ulong(running->lPlayID), 425, 0);
    Save(downloads->grab(), out + QStringLiteral("/playback-downloads-skin%1.png").arg(skin));
    downloads->findChild<QTabWidget *>(QStringLiteral("Expordetab"))->setCurrentIndex(1);
    QTest::qWait(100);
    Save(downloads->grab(), out + QStringLiteral("/playback-exported-skin%1.png").arg(skin));
    rig.fx.SimControl("stall device=live-0 state=0");
    rig.Teardown();
    return 0;
}
