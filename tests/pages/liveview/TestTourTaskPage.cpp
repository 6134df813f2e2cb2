// The Tour & Task page, its task cards and the task editor on a model of a recorder (4 channels)
// and a camera: plans added, renamed, deleted (never the running one) and saved to
// "MonitorScheme.xml"; cards added, edited, renamed, exchanged and deleted through the editor;
// the editor's table, window layout and checks.
#include <QtTest>

#include "TreeFixture.h"
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CTaskItem.h"
#include "pages/liveview/CTasksWidget.h"
#include "pages/liveview/CTourTaskWidget.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CDoubleLabel.h"
#include "widgets/CHintDialog.h"
#include "widgets/CPortTable.h"
#include "widgets/LoginTreeItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QValidator>

using namespace TreeFixture;

namespace {
// Every helper and test reads and changes plans through this one shared scheme, so a plan added
// here is what the page and the editor see.
XMLMonitorScheme *Scheme()
{
    return CDataCenter::GetInstance()->GetMonitorScheme();
}

// The plans' names and task names as "MonitorScheme.xml" holds them now.
QStringList OnDisk()
{
    // A second scheme is loaded from the same path, so the result shows what was written to the
    // file and not the live store.
    XMLMonitorScheme read;
    read.Load(Scheme()->GetFilePath());
    QStringList out;
    for (const XMLPlan *plan : read.Plans()) {
        QStringList tasks;
        for (const XMLTask *task : plan->Tasks())
            tasks << QString::fromUtf8(task->GetName());
        // One entry per plan as "name:task,task"; a plan without tasks gives "name:", for example
        // "b" with task "t" gives "b:t".
        out << QString::fromUtf8(plan->GetName()) + ":" + tasks.join(',');
    }
    return out;
}

// A plan of tasks named by `names`, each of 4 windows.
XMLPlan *PlanOf(const char *name, const QStringList &names)
{
    // The plan goes into the shared store; each task gets id 0, 4 windows and a task time of 10,
    // the same values the editor gives a new task.
    XMLPlan *plan = Scheme()->AddPlan(name);
    for (const QString &task : names)
        plan->AddTask(new XMLTask(0, task.toUtf8().constData(), 4, 10));
    return plan;
}

QStringList TaskNames(const XMLPlan *plan)
{
    QStringList out;
    for (const XMLTask *task : plan->Tasks())
        out << QString::fromUtf8(task->GetName());
    return out;
}

// Lists the items in view order; anything that is not a CTaskItem is the add-task button and is
// written "+", so {"+", "one"} means the button comes first.
QStringList CardNames(const CTasksWidget *area)
{
    QStringList out;
    for (QWidget *item : area->items()) {
        auto *card = qobject_cast<CTaskItem *>(item);
        out << (card ? QString::fromUtf8(card->task()->GetName()) : QStringLiteral("+"));
    }
    return out;
}

QTreeWidgetItem *ChannelItem(CTaskEditDialog *editor, int devId, int channel)
{
    // Finds the tree row for one channel of a logged-in device; the null check at the first use
    // ensures the fixture's devices are in the editor's tree.
    return LoginTreeItem(editor->tree(), CLoginDeviceTree::KIND_CHANNEL, devId, channel);
}

QStringList Rows(const CPortTable *table)
{
    QStringList out;
    // Each row is written as columns 1, 2 and 4 by their UserRole numbers and column 3 by its
    // text, so "11 0 3 1" reads device 11, channel 0, stay 3 and stream 1 in the expected values
    // below.
    for (int r = 0; r < table->rowCount(); ++r)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(table->item(r, 1)->data(Qt::UserRole).toInt())
                   .arg(table->item(r, 2)->data(Qt::UserRole).toInt())
                   .arg(table->item(r, 3)->text())
                   .arg(table->item(r, 4)->data(Qt::UserRole).toInt());
    return out;
}

QPushButton *RowButton(const CPortTable *table, int row, const char *name)
{
    // The row's buttons sit inside the widget in column 5 and are found by object name; a wrong
    // name gives null, and the click on it would crash.
    return table->cellWidget(row, 5)->findChild<QPushButton *>(QString::fromLatin1(name));
}
} // namespace

// Each test gets a fresh temporary directory and fresh logins from init(), so plans and files
// never carry from one test to the next.
class TestTourTaskPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // Process-wide setup runs once, before the first test.
    void initTestCase() { QVERIFY(SetupProcess()); }
    void init()
    {
        // Assigning the new directory destroys the previous one, and QTemporaryDir removes it from
        // disk by default.
        m_dir = Start();
        QVERIFY(m_dir);
        // Ensures the store writes to the file that OnDisk() reads back.
        QVERIFY(QByteArray(Scheme()->GetFilePath()).endsWith("MonitorScheme.xml"));
        LogIn(Recorder);
        LogIn(Camera);
        // No tour is running and no plan id is marked, so no plan counts as running unless a test
        // sets both values, as the delete test does.
        CAppContext::GetInstance()->m_nTourRunning = 0;
        CAppContext::GetInstance()->m_nTourPlanId = -1;
    }
    void cleanup()
    {
        // Drains the dialogs recorded during the test so that one test's toasts never show up in
        // the next test's checks.
        CDialogSeam::takeShown();
        CAppContext::GetInstance()->m_nTourRunning = 0;
        CAppContext::GetInstance()->m_nTourPlanId = -1;
    }

    void emptyStoreShowsNothing()
    {
        CTourTaskWidget page;
        QCOMPARE(page.planList()->count(), 0);
        QVERIFY(page.findChild<QLabel *>("labTitle")->text().isEmpty());
        QVERIFY(page.tasks()->items().isEmpty());
        QCOMPARE(page.findChild<QCheckBox *>("checkAll")->checkState(), Qt::Unchecked);
    }

    // Two plans added in a row: the translated name, ids of their own, the last one current with
    // only the add-task button; both in the file, the live pages told each time.
    void addedPlansAreSavedAndAnnounced()
    {
        CTourTaskWidget page;
        // The spy counts how often the page announces a change of plans to the live pages.
        QSignalSpy announced(&page, &CTourTaskWidget::sig_updatecmb);
        page.findChild<QPushButton *>("btnAdd")->click();
        page.findChild<QPushButton *>("btnAdd")->click();
        QCOMPARE(page.planList()->count(), 2);
        // Both plans get the same name; only their ids tell them apart, which the next check
        // relies on.
        QCOMPARE(page.planList()->item(1)->text(), QStringLiteral("New Tour Plan"));
        QVERIFY(CTourTaskWidget::PlanOf(page.planList()->item(0)) != CTourTaskWidget::PlanOf(page.planList()->item(1)));
        QCOMPARE(page.planList()->currentRow(), 1);
        // A new plan has no tasks, so its card area shows only the add-task button.
        QCOMPARE(CardNames(page.tasks()), QStringList({"+"}));
        QCOMPARE(announced.count(), 2);
        QCOMPARE(OnDisk(), QStringList({"New Tour Plan:", "New Tour Plan:"}));
    }

    // The running plan, checked with two others, stays (one toast); the others go from the list, the
    // store and the file.
    void deleteKeepsTheRunningPlan()
    {
        PlanOf("a", {});
        // Only "b" has a task; together with the running id below, this marks it as the one delete
        // must keep.
        XMLPlan *running = PlanOf("b", {"t"});
        PlanOf("c", {});
        CAppContext::GetInstance()->m_nTourRunning = 1;
        CAppContext::GetInstance()->m_nTourPlanId = running->GetId();
        CTourTaskWidget page;
        // Selecting row 1 makes "b" the current plan, which the title shows.
        page.planList()->setCurrentRow(1);
        QCOMPARE(page.findChild<QLabel *>("labTitle")->text(), QStringLiteral("b"));
        auto *all = page.findChild<QCheckBox *>("checkAll");
        // One click on select-all checks all three plans, the running one included.
        all->click();
        QCOMPARE(all->checkState(), Qt::Checked);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(page.planList()->item(row)->checkState(), Qt::Checked);
        QSignalSpy announced(&page, &CTourTaskWidget::sig_updatecmb);
        page.findChild<QPushButton *>("btnDelete")->click();
        QCOMPARE(page.planList()->count(), 1);
        QCOMPARE(page.planList()->item(0)->text(), QStringLiteral("b"));
        // The kept plan is still checked after the delete.
        QCOMPARE(page.planList()->item(0)->checkState(), Qt::Checked);
        // One toast is shown for the kept plan, not one per checked plan.
        QCOMPARE(page.findChildren<CHintDialog *>().size(), 1);
        QCOMPARE(Scheme()->Plans().size(), 1);
        QCOMPARE(OnDisk(), QStringList({"b:t"}));
        QCOMPARE(announced.count(), 1);

        // Nothing checked: nothing goes, yet it saves and tells the live pages.
        page.planList()->item(0)->setCheckState(Qt::Unchecked);
        announced.clear();
        page.findChild<QPushButton *>("btnDelete")->click();
        QCOMPARE(page.planList()->count(), 1);
        // The count is only bounded from below because the test asks just that an announcement
        // happens.
        QVERIFY(announced.count() >= 1);
    }

    void selectAllFollowsTheItems()
    {
        PlanOf("a", {});
        PlanOf("b", {});
        CTourTaskWidget page;
        auto *all = page.findChild<QCheckBox *>("checkAll");
        page.planList()->item(0)->setCheckState(Qt::Checked);
        // The slot is called by hand after each change; with one of two plans checked, select-all
        // reads as partly checked.
        page.slot_onListItemCheckChange(page.planList()->item(0));
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);
        page.planList()->item(1)->setCheckState(Qt::Checked);
        page.slot_onListItemCheckChange(page.planList()->item(1));
        QCOMPARE(all->checkState(), Qt::Checked);
        all->click(); // off: every item off
        QCOMPARE(page.planList()->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(page.planList()->item(1)->checkState(), Qt::Unchecked);
    }

    // A rename in the list is the plan's name in the store and the file; a name longer than the
    // record's field is cut whole.
    void renameInTheList()
    {
        PlanOf("a", {"t"});
        CTourTaskWidget page;
        page.planList()->setCurrentRow(0);
        // Editing the item's text is the whole rename; the store, the title and the file all
        // follow from it.
        page.planList()->item(0)->setText(QStringLiteral("Ostflügel"));
        QCOMPARE(QString::fromUtf8(Scheme()->Plans()[0]->GetName()), QStringLiteral("Ostflügel"));
        QCOMPARE(page.findChild<QLabel *>("labTitle")->text(), QStringLiteral("Ostflügel"));
        QCOMPARE(OnDisk(), QStringList({"Ostflügel:t"}));
        // Each ü takes two bytes in UTF-8; the expected 33 characters are 66 bytes, so the cut
        // keeps only whole characters and never leaves half of one.
        page.planList()->item(0)->setText(QString(40, QChar(0x00fc))); // 80 bytes of UTF-8
        QCOMPARE(QString::fromUtf8(Scheme()->Plans()[0]->GetName()), QString(33, QChar(0x00fc)));
    }

    // Cards of a plan in order; exchanged by a drop of one on another, in the view and in the plan;
    // a delete after the exchange removes the card's own task.
    void cardsExchangeAndDeleteTheirOwnTask()
    {
        XMLPlan *plan = PlanOf("p", {"one", "two", "three"});
        CTasksWidget area;
        area.setPlan(plan);
        QCOMPARE(CardNames(&area), QStringList({"+", "one", "two", "three"}));
        QSignalSpy saved(&area, &CTasksWidget::sig_save);
        auto card = [&](int i) { return qobject_cast<CTaskItem *>(area.items()[i]); };
        // The signal carries the source and target cards as pointer values; dropping card 1
        // ("one") on card 3 ("three") exchanges those two.
        emit card(1)->sig_swap(reinterpret_cast<long long>(card(1)), reinterpret_cast<long long>(card(3)));
        QCOMPARE(CardNames(&area), QStringList({"+", "three", "two", "one"}));
        QCOMPARE(TaskNames(plan), QStringList({"three", "two", "one"}));
        // An exchange changes the plan's order but sends no save, as the expectation shows.
        QCOMPARE(saved.count(), 0);
        // Onto itself or the add-task button: nothing.
        area.slot_swap(reinterpret_cast<long long>(card(1)), reinterpret_cast<long long>(card(1)));
        // Item 0 is the add-task button, which is never exchanged.
        area.slot_swap(reinterpret_cast<long long>(card(1)), reinterpret_cast<long long>(area.items()[0]));
        QCOMPARE(TaskNames(plan), QStringList({"three", "two", "one"}));

        // After the exchange, card 2 holds "two", and delete removes that card's own task, not the
        // task at its old position.
        emit card(2)->sig_btnDeleteclick(); // "two"
        QCOMPARE(CardNames(&area), QStringList({"+", "three", "one"}));
        QCOMPARE(TaskNames(plan), QStringList({"three", "one"}));
        emit card(1)->sig_btnDeleteclick(); // "three"
        QCOMPARE(TaskNames(plan), QStringList({"one"}));
        // Each delete sends one save.
        QCOMPARE(saved.count(), 2);
        // Runs the pending deferred deletions before the area is cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A null plan clears the area completely, the add-task button included.
        area.setPlan(nullptr);
        QVERIFY(area.items().isEmpty());
    }

    // Add: a cancelled editor changes nothing, an accepted one appends the card; edit: the card's
    // task takes what the editor made of a copy, a cancelled edit leaves it untouched.
    void addAndEditThroughTheEditor()
    {
        XMLPlan *plan = PlanOf("p", {"one"});
        CTasksWidget area;
        area.setPlan(plan);
        QSignalSpy saved(&area, &CTasksWidget::sig_save);
        CDialogSeam::Scope seam;
        // The next editor is answered with its Cancel button, so the add must leave the plan as it
        // was.
        CDialogSeam::answerButton(QStringLiteral("btnCancel"));
        area.findChild<QPushButton *>("btnAddTask")->click();
        QCOMPARE(TaskNames(plan), QStringList({"one"}));
        CDialogSeam::answerButton(QStringLiteral("btnOk"));
        area.findChild<QPushButton *>("btnAddTask")->click();
        // An accepted add appends the new task at the end, after the existing cards.
        QCOMPARE(TaskNames(plan), QStringList({"one", "New Task"}));
        QCOMPARE(CardNames(&area), QStringList({"+", "one", "New Task"}));
        QCOMPARE(plan->Tasks()[1]->GetWindowCount(), 4);
        QCOMPARE(plan->Tasks()[1]->GetTime(), 10);

        auto *card = qobject_cast<CTaskItem *>(area.items()[1]);
        // The answer fills in name and time and then cancels; because the editor works on a copy,
        // the task must stay as it was.
        CDialogSeam::answerWith([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("lineTaskName")->setText(QStringLiteral("renamed"));
            dialog->findChild<QLineEdit *>("lineTaskTime")->setText(QStringLiteral("25"));
            dialog->findChild<QPushButton *>("btnCancel")->click();
            return dialog->result();
        });
        emit card->findChild<QPushButton *>("btnEdit")->clicked();
        QCOMPARE(TaskNames(plan), QStringList({"one", "New Task"}));
        // The same edit is confirmed with OK this time; the copy's name and time, 25, go back into
        // the card's task.
        CDialogSeam::answerWith([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("lineTaskName")->setText(QStringLiteral("renamed"));
            dialog->findChild<QLineEdit *>("lineTaskTime")->setText(QStringLiteral("25"));
            dialog->findChild<QPushButton *>("btnOk")->click();
            return dialog->result();
        });
        emit card->findChild<QPushButton *>("btnEdit")->clicked();
        QCOMPARE(TaskNames(plan), QStringList({"renamed", "New Task"}));
        QCOMPARE(plan->Tasks()[0]->GetTime(), 25);
        QCOMPARE(card->findChild<CDoubleLabel *>("label")->text(), QStringLiteral("renamed"));
        // Two saves, one for the accepted add and one for the accepted edit; the cancelled ones
        // send none.
        QCOMPARE(saved.count(), 2);
        // After an edit the editor no longer points to a task.
        QVERIFY(!area.editor()->task());
    }

    // Renamed in place: label, task and a save.
    void cardRenamedInPlace()
    {
        XMLPlan *plan = PlanOf("p", {"one"});
        CTasksWidget area;
        area.setPlan(plan);
        auto *card = qobject_cast<CTaskItem *>(area.items()[1]);
        QSignalSpy saved(&area, &CTasksWidget::sig_save);
        // Opening the in-place edit shows the card's line edit.
        emit card->findChild<CDoubleLabel *>("label")->sig_openedit();
        auto *edit = card->findChild<QLineEdit *>("lineEdit");
        QVERIFY(!edit->isHidden());
        edit->setText(QStringLiteral("gate"));
        emit edit->editingFinished();
        // The second finish, with nothing changed, must not rename again or save twice; the test
        // expects one save.
        emit edit->editingFinished(); // Return, then the loss of focus
        QCOMPARE(TaskNames(plan), QStringList({"gate"}));
        QVERIFY(edit->isHidden());
        QCOMPARE(saved.count(), 1);
    }

    void cardPictureAndDrops_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("picture");
        // Layouts with 1, 9 and 64 windows have a picture; 2 and 5 do not.
        QTest::newRow("1") << 1 << true;
        QTest::newRow("9") << 9 << true;
        QTest::newRow("64") << 64 << true;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("5") << 5 << false;
    }
    void cardPictureAndDrops()
    {
        QFETCH(int, windows);
        QFETCH(bool, picture);
        XMLTask task(1, "t", windows, 10);
        CTaskItem card;
        card.setTask(&task);
        const QString sheet = card.findChild<QPushButton *>("pushButton")->styleSheet();
        // Only a layout with a picture puts its file path into the button's style sheet.
        QCOMPARE(sheet.contains(QStringLiteral("/TourTask/%1.png").arg(windows)), picture);
        if (picture)
            QVERIFY(QFile::exists(CTaskItem::PicturePath(windows)));
        // Text dragged from elsewhere is not taken.
        QMimeData mime;
        mime.setText(QStringLiteral("?"));
        // A drag that carries only plain text is refused on entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&card, &enter);
        QVERIFY(!enter.isAccepted());
    }

    // A new task: 4 windows, empty table, its name and 10 s. Channels dropped on windows land in
    // their windows (the one left written back), twice if dropped twice.
    void editorDropsChannelsOnWindows()
    {
        CTaskEditDialog editor;
        std::unique_ptr<XMLTask> task(new XMLTask(-1, "New Task", 4, 10));
        editor.setTask(task.get());
        // Window 0 is made the active window before any drop.
        editor.grid()->SetActiveWnd(0);
        QCOMPARE(editor.grid()->activeWndNo(), 0);
        QCOMPARE(editor.table()->rowCount(), 0);
        QCOMPARE(editor.findChild<QLineEdit *>("lineTaskName")->text(), QStringLiteral("New Task"));
        QCOMPARE(editor.findChild<QLineEdit *>("lineTaskTime")->text(), QStringLiteral("10"));
        QVERIFY(ChannelItem(&editor, Recorder, 3));

        editor.slot_DragEvent(ChannelItem(&editor, Recorder, 1), 0);
        editor.slot_DragEvent(ChannelItem(&editor, Recorder, 1), 0);
        // Dropping the same channel twice gives two rows; they use the default stay of 10 and
        // stream 2, which is also what the row-button test gets with a task time of 100.
        QCOMPARE(Rows(editor.table()), QStringList({"10 1 10 2", "10 1 10 2"}));
        // Stay 3 and the first stream entry are set before the drop, so the camera row gets stay 3
        // and stream 1.
        editor.findChild<QLineEdit *>("lineStayTime")->setText(QStringLiteral("3"));
        editor.findChild<QComboBox *>("cmbStream")->setCurrentIndex(0);
        editor.slot_DragEvent(ChannelItem(&editor, Camera, 0), 3);
        // A drop makes its window the active one, and the table then shows only that window's
        // rows.
        QCOMPARE(editor.grid()->activeWndNo(), 3);
        QCOMPARE(Rows(editor.table()), QStringList({"11 0 3 1"}));
        // Window 0's two rows were written into the task when window 3 became active.
        QCOMPARE(task->GetWindow(0)->GetChannelCount(), 2);
        // A device item is not a channel; a drop on a window outside the layout is nothing.
        editor.slot_DragEvent(LoginTreeItem(editor.tree(), CLoginDeviceTree::KIND_DEVICE, Recorder, 0), 3);
        // Window 10 lies outside the 4-window layout, so this drop adds no row.
        editor.slot_DragEvent(ChannelItem(&editor, Recorder, 0), 10);
        QCOMPARE(editor.table()->rowCount(), 1);

        CDialogSeam::Scope seam;
        editor.findChild<QLineEdit *>("lineTaskTime")->setText(QStringLiteral("20"));
        // With a valid name and time, OK accepts the dialog without showing any message, and
        // writes the active window's row into the task.
        editor.slot_btnOkclick();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(task->GetWindow(3)->GetChannelCount(), 1);
        QCOMPARE(task->GetWindow(3)->Channels()[0]->timeSpan, 3);
        QCOMPARE(task->GetWindow(3)->Channels()[0]->subStream, 1);
        QCOMPARE(CDialogSeam::takeShown().size(), 0);
    }

    // Rows move up and down (never past the ends) and go; the task takes the order on OK.
    void editorRowButtons()
    {
        CTaskEditDialog editor;
        std::unique_ptr<XMLTask> task(new XMLTask(-1, "t", 4, 100));
        editor.setTask(task.get());
        editor.grid()->SetActiveWnd(0);
        for (int c = 0; c < 3; ++c)
            editor.slot_DragEvent(ChannelItem(&editor, Recorder, c), 0);
        CPortTable *table = editor.table();
        // Moving up the first row and moving down the last row leave the order as it was.
        RowButton(table, 0, "btnMoveup")->click();
        RowButton(table, 2, "btnMovedown")->click();
        QCOMPARE(Rows(table), QStringList({"10 0 10 2", "10 1 10 2", "10 2 10 2"}));
        // Row 2 moved up trades places with row 1.
        RowButton(table, 2, "btnMoveup")->click();
        QCOMPARE(Rows(table), QStringList({"10 0 10 2", "10 2 10 2", "10 1 10 2"}));
        // Row 0 moved down trades places with row 1.
        RowButton(table, 0, "btnMovedown")->click();
        QCOMPARE(Rows(table), QStringList({"10 2 10 2", "10 0 10 2", "10 1 10 2"}));
        // Column 0 holds the row's number counted from 1 and is renumbered after moves, so row 2
        // reads "3".
        QCOMPARE(table->item(2, 0)->text(), QStringLiteral("3"));
        RowButton(table, 1, "btnDelete")->click();
        // The row count is polled through the event loop until it drops, since the delete may take
        // effect after the click.
        QTRY_COMPARE(table->rowCount(), 2);
        QCOMPARE(Rows(table), QStringList({"10 2 10 2", "10 1 10 2"}));

        // OK with an empty name is refused, yet the rows are in the task.
        CDialogSeam::Scope seam;
        editor.findChild<QLineEdit *>("lineTaskName")->clear();
        editor.slot_btnOkclick();
        // The refusal shows its message, yet the rows were already written back, with channel 2
        // now first.
        QCOMPARE(CDialogSeam::takeShown().value(0).text, QStringLiteral("Please enter a task name!"));
        QCOMPARE(task->GetWindow(0)->GetChannelCount(), 2);
        QCOMPARE(task->GetWindow(0)->Channels()[0]->no, 2);
    }

    // The checks of OK, in order, and the question about stay times above the task time.
    void editorChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QList<int>>("stays");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("accepted");
        // Stays of 10+10+10 equal the task time of 30 and ask nothing; a 50-character name is
        // still accepted.
        QTest::newRow("fine") << QString(50, 'n') << "30" << QList<int>{10, 10, 10} << "" << true;
        QTest::newRow("name too long") << QString(51, 'n') << "30" << QList<int>{} << "The task name is too long!"
                                       << false;
        QTest::newRow("no time") << "n"
                                 << "" << QList<int>{} << "Please enter a task time!" << false;
        // Stays summing to 31 exceed the task time of 30, which brings up the question; it is
        // answered with Cancel, so the dialog is not accepted.
        QTest::newRow("stays above the time")
            << "n"
            << "30" << QList<int>{10, 10, 11}
            << "The task time is less than the sum of the channel times in a window, so some channels will not be "
               "shown. Save anyway?"
            << false;
    }
    void editorChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, time);
        QFETCH(QList<int>, stays);
        QFETCH(QString, shown);
        QFETCH(bool, accepted);
        CTaskEditDialog editor;
        XMLTask task(-1, "t", 4, 10);
        for (int stay : stays)
            task.GetWindow(2)->AddChannel(Recorder, 0, 2, stay, 0);
        editor.setTask(&task);
        editor.grid()->SetActiveWnd(0);
        editor.findChild<QLineEdit *>("lineTaskName")->setText(name);
        editor.findChild<QLineEdit *>("lineTaskTime")->setText(time);
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(0); // a question is answered with Cancel
        editor.slot_btnOkclick();
        // When nothing was shown, value(0) gives an empty entry, which matches the empty text of
        // the "fine" row.
        QCOMPARE(CDialogSeam::takeShown().value(0).text, shown);
        QCOMPARE(editor.result() == QDialog::Accepted, accepted);
        if (accepted)
            QCOMPARE(QString::fromUtf8(task.GetName()), name);
    }

    // Times are digits without a leading zero, and no more than an int holds whole.
    void timeFieldsAreBounded_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("task 1") << "lineTaskTime"
                                << "1" << true;
        QTest::newRow("task 999999") << "lineTaskTime"
                                     << "999999" << true;
        QTest::newRow("task 7 digits") << "lineTaskTime"
                                       << "1000000" << false;
        QTest::newRow("task 20 digits") << "lineTaskTime"
                                        << "99999999999999999999" << false;
        QTest::newRow("task 0") << "lineTaskTime"
                                << "0" << false;
        QTest::newRow("task leading zero") << "lineTaskTime"
                                           << "010" << false;
        QTest::newRow("task negative") << "lineTaskTime"
                                       << "-5" << false;
        QTest::newRow("stay 4") << "lineStayTime"
                                << "4" << true;
        QTest::newRow("stay 6 digits") << "lineStayTime"
                                       << "100000" << false;
    }
    void timeFieldsAreBounded()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        CTaskEditDialog editor;
        auto *edit = editor.findChild<QLineEdit *>(field);
        QVERIFY(edit && edit->validator());
        int pos = 0;
        QString input = text;
        // The validator is asked directly whether the whole text is acceptable.
        QCOMPARE(edit->validator()->validate(input, pos) == QValidator::Acceptable, taken);
        edit->clear();
        QTest::keyClicks(edit, text);
        // Typed key by key, a refused text does not end up as typed: for "1000000" the seventh
        // digit is rejected, leaving "100000".
        QCOMPARE(edit->text() == text, taken);
    }

    // 9 windows down to 4 drops windows 4 to 8 with their channels; back to 9 gives them empty.
    void editorLayoutChange()
    {
        CTaskEditDialog editor;
        XMLTask task(-1, "t", 9, 10);
        // Window 6 lies in the part that the 4-window layout drops.
        task.GetWindow(6)->AddChannel(Recorder, 0, 2, 5, 0);
        editor.setTask(&task);
        editor.grid()->SetShowWndNo(4);
        QCOMPARE(task.GetWindowCount(), 4);
        QVERIFY(!task.GetWindow(6));
        // Growing back to 9 adds the windows again, empty, without the channel they held before.
        editor.grid()->SetShowWndNo(9);
        QCOMPARE(task.GetWindowCount(), 9);
        QCOMPARE(task.GetWindow(6)->GetChannelCount(), 0);
    }
};

// Creates the application and runs each private slot as a test, with init() and cleanup() around
// each one.
QTEST_MAIN(TestTourTaskPage)
#include "TestTourTaskPage.moc"
