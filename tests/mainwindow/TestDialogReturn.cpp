// Return in the program's dialogs as an operator uses it: typed in a field, it presses the dialog's
// OK (or its step's Next, Save, Quit) also after the focus was on the buttons, never a button that
// opens a file dialog, sends a code or resets; typed in a search line, or in a table whose rows
// Return does not play, it presses nothing. The dialogs are made as the program makes them, the
// device add dialog also opened from the device list of the main window.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "CloseByButton.h"
#include "DeviceByName.h"
#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTitleStrip.h"
#include "mainwindow/TabTypes.h"
#include "model/DownloadTask.h"
#include "model/XMLTask.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceExport.h"
#include "pages/devices/CDeviceImport.h"
#include "pages/devices/CDeviceLogindialog.h"
#include "pages/devices/CDeviceModifyDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CForget.h"
#include "pages/devices/CRegistered.h"
#include "pages/emap/CEditMapSources.h"
#include "pages/liveview/CImageAdjustDialog.h"
#include "pages/liveview/CSaveViewDialog.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CToollistdialog.h"
#include "pages/liveview/CVideoGroupAddDialog.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/playback/CTimeClipDialog.h"
#include "pages/settings/CSystemConfig.h"
#include "pages/users/CForgotpwd.h"
#include "pages/users/CInitialization.h"
#include "widgets/CDialogSeam.h"

#include <functional>
#include <map>
#include <memory>

namespace {
const QString kPassword = QStringLiteral("Pass#1234");

// One dialog as the program makes it, and what the operator does before the field is used.
struct DialogCase
{
    std::function<CTitleDialog *()> make;
    std::function<bool(CTitleDialog *)> before;
};

bool ShowActive(QWidget *dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
    return QTest::qWaitForWindowActive(dialog);
}

// A click where the operator clicks to put the focus in it; false when the focus did not go there.
bool ClickInto(QWidget *widget)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    QTest::mouseClick(area ? area->viewport() : widget, Qt::LeftButton, {}, QPoint(8, 8));
    return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; });
}

// Tab from `from` on until `target` has the focus, and Shift+Tab where Tab stays in a table; false
// when neither reaches it.
bool TabTo(QWidget *from, QWidget *target)
{
    for (const Qt::KeyboardModifiers way : {Qt::NoModifier, Qt::ShiftModifier}) {
        if (!ClickInto(from))
            return false;
        for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, way);
        if (QApplication::focusWidget() == target)
            return true;
    }
    return false;
}

bool Type(QWidget *field, const QString &text)
{
    if (!ClickInto(field))
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    return true;
}

template <class T>
T *Named(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

const std::map<QString, DialogCase> &Dialogs()
{
    static XMLTask task(0, "New Task", 4, 10);
    static const std::map<QString, DialogCase> dialogs{
        {"first-run", {[] { return new CInitialization; }, {}}},
        // The second step, reached with a password the rules take.
        {"first-run answers",
         {[] { return new CInitialization; },
          [](CTitleDialog *d) {
              return Type(Named<QLineEdit>(d, "linePassword"), kPassword)
                  && Type(Named<QLineEdit>(d, "lineConfirm"), kPassword)
                  && (QTest::mouseClick(Named<QPushButton>(d, "btnNext"), Qt::LeftButton),
                      Named<QStackedWidget>(d, "stackedWidget")->currentIndex() == 1);
          }}},
        {"password reset", {[] { return new CForgotpwd; }, {}}},
        {"save view", {[] { return new CSaveViewDialog; }, {}}},
        {"view group add",
         {[] {
              auto *d = new CVideoGroupAddDialog;
              d->SetKind(CVideoGroupAddDialog::ViewGroup);
              d->resize(320, 120);
              return d;
          },
          {}}},
        {"view rename",
         {[] {
              auto *d = new CVideoGroupAddDialog;
              d->SetKind(CVideoGroupAddDialog::View);
              d->SetRenameMode();
              d->resize(320, 120);
              return d;
          },
          {}}},
        {"task editor",
         {[] {
              auto *d = new CTaskEditDialog;
              d->resize(960, 720);
              d->setTask(&task);
              return d;
          },
          {}}},
        // A tour point read from the device with a stay time out of range: OK opens its cell.
        {"tour list",
         {[] {
              auto *d = new CToollistdialog(0);
              d->Table(0)->item(0, 1)->setText(QStringLiteral("99999"));
              return d;
          },
          {}}},
        // The operator opens the P2P tab.
        {"device import",
         {[] { return new CDeviceImport; },
          [](CTitleDialog *d) {
              QTabBar *bar = Named<QTabWidget>(d, "tabDeviceImport")->tabBar();
              QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
              return Named<QTabWidget>(d, "tabDeviceImport")->currentIndex() == 1;
          }}},
        {"device export", {[] { return new CDeviceExport; }, {}}},
        {"device add",
         {[] {
              auto *d = new CDeviceAddDialog;
              d->InitDevice(0, nullptr);
              d->resize(468, 387);
              return d;
          },
          {}}},
        {"network settings", {[] { return new CDeviceModifyDialog; }, {}}},
        {"search login", {[] { return new CDeviceLogindialog; }, {}}},
        {"time clip", {[] { return new CTimeClipDialog; }, {}}},
        {"settings",
         {[] {
              auto *d = new CSystemConfig;
              d->resize(800, 600);
              return d;
          },
          {}}},
        {"map picture", {[] { return new CEditMapSources; }, {}}},
        {"cloud sign-up", {[] { return new CRegistered; }, {}}},
        {"cloud password", {[] { return new CForget; }, {}}},
        // One waiting download of the camera, which is not logged in: it stays in the list.
        {"download list",
         {[] {
              auto *d = new CDownloadDialog(nullptr);
              d->resize(750, 500);
              VG_Record_File_Info entry{};
              entry.dwDeviceId = uint32_t(DeviceId(QStringLiteral("Cam")));
              entry.tStart = 1714550400;
              entry.tEnd = entry.tStart + 600;
              DownloadTask *task = DownloadTask::FromEntry(entry, DownloadTask::KindFiles);
              if (!d->AddDownloadTask(task))
                  delete task;
              return d;
          },
          [](CTitleDialog *d) { return Named<QTableWidget>(d, "tablefile_1")->rowCount() == 1; }}},
        // One local recording found, its row checked.
        {"search results",
         {[] {
              auto *d = new CSeachResultsDialog(nullptr);
              d->resize(600, 400);
              VG_Record_Result_Info found{};
              found.nTotal = 1;
              found.pFiles = new VG_Record_File_Info[1]{};
              found.pFiles[0].bKeep = 1;
              found.pFiles[0].tStart = 1714550400;
              found.pFiles[0].tEnd = found.pFiles[0].tStart + 600;
              d->slot_InsertRecords(found);
              Named<QTableWidget>(d, "tableWidget")->item(0, 0)->setCheckState(Qt::Checked);
              return d;
          },
          {}}},
        {"image adjust",
         {[] {
              auto *d = new CImageAdjustDialog(0);
              d->LoadWindowColor(0);
              return d;
          },
          {}}},
    };
    return dialogs;
}
} // namespace

class TestDialogReturn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(PrepareKeepingWindowProgram());
        // The settings' Save writes the autostart entry.
        qputenv("XDG_CONFIG_HOME", QByteArray(KORVEL_WINDOW_TREE "/xdg"));
        QVERIFY(WriteTwoChannelCamera());
        PrepareSkin(*qApp);
        LogIn(QStringLiteral("qirnu"));
    }

    // Click into the field, Tab on to the button (or click it where it refuses), click back into the
    // field, type, Return: the button is pressed, and no other. Without a button the field is used
    // at once.
    void returnInAFieldPressesTheButtonAlsoAfterTheButtonsHadTheFocus_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("byClick"); // the button takes the focus by a click, not by Tab
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pressed");
        const auto row = [](const char *name, const char *dialog, const char *field, const char *button, bool byClick,
                            const QString &typed, const char *pressed) {
            QTest::newRow(name) << QString::fromLatin1(dialog) << QString::fromLatin1(field)
                                << QString::fromLatin1(button) << byClick << typed << QString::fromLatin1(pressed);
        };
        row("first-run password", "first-run", "linePassword", "btnNext", false, kPassword, "btnNext");
        row("first-run: Cancel had the focus", "first-run", "lineConfirm", "butCancel", false, kPassword, "btnNext");
        row("first-run answer", "first-run answers", "lineAnswer1", "btnOk", false, "blue", "btnOk");
        row("password reset answer", "password reset", "lineAnswer2", "btnNext", false, "blue", "btnNext");
        row("save view name", "save view", "lineName", "btnOk", false, "Front", "btnOk");
        row("save view: Cancel had the focus", "save view", "lineName", "btnCancel", false, "Front", "btnOk");
        row("view group name", "view group add", "lineGroudName", "btnOk", false, "Doors", "btnOk");
        row("view group: Save and Continue had the focus", "view group add", "lineGroudName", "btnSaveContinue", false,
            "Doors", "btnOk");
        row("view rename", "view rename", "lineGroudName", "btnOk", false, "Doors", "btnOk");
        row("task name", "task editor", "lineTaskName", "btnOk", false, "Night", "btnOk");
        row("task time: Cancel had the focus", "task editor", "lineTaskTime", "btnCancel", false, "30", "btnOk");
        row("tour name: OK refused a point", "tour list", "lineTourline", "btnOk", true, "Gate", "btnOk");
        row("import account", "device import", "linePassword", "btnImport", false, "secret", "btnImport");
        row("export path", "device export", "lineLocalPath", "btnBackup", false, "", "btnBackup");
        row("device name", "device add", "lineDeviceName", "btnadd", false, "Gate", "btnadd");
        row("device add: Save and Continue had the focus", "device add", "linePassword", "btnSaveContinue", false,
            "admin", "btnadd");
        row("network settings user", "network settings", "lineUsername", "btnOk", false, "admin", "btnOk");
        row("search login password", "search login", "linePassword", "btnOk", false, "admin", "btnOk");
        row("search login: Cancel had the focus", "search login", "lineUserName", "btnCancel", false, "admin", "btnOk");
        row("time clip start", "time clip", "StartTimeEdit", "btnDownSeleted", false, "", "btnDownSeleted");
        row("settings: a section button had the focus", "settings", "spbSysLogSV", "btnBasic", false, "30", "btnSave");
        row("settings: Apply had the focus", "settings", "spbMinLimitSpace", "btnApple", false, "5", "btnSave");
        row("map picture name: Browse had the focus", "map picture", "mapName", "browse", false, "Floor", "btnOk");
        row("sign-up code: the code button had the focus", "cloud sign-up", "lineCode", "btnGetcode", false, "4711",
            "btnOK");
        row("sign-up password", "cloud sign-up", "linePassword", "btnCancel", false, "Secret#1", "btnOK");
        row("new password's account: no code is sent", "cloud password", "linePhone", "btnGetcode", false,
            "a@b.example", "btnOK");
        row("new password", "cloud password", "linePassword", "", false, "Secret#1", "btnOK");
        row("image adjust: Reset had the focus", "image adjust", "sldBrightness", "btnReset", false, "", "btnQuit");
        // The checked rows play on Return, as the results' own button plays them.
        row("search results' table", "search results", "tableWidget", "", false, "", "btnPlayselected");
        // Nothing in the download list stands for all of it; a button with the focus presses itself.
        row("download list's table", "download list", "tablefile_1", "btnPause_1", true, "", "");
        row("download list: a focused button", "download list", "btnStart_1", "", false, "", "btnStart_1");
        // A search line searches and a table keeps its rows' Return: neither presses a button.
        row("task editor's search line", "task editor", "lineSearch", "btnOk", false, "Cam", "");
        row("task editor's channel table", "task editor", "tableWidget", "btnOk", false, "", "");
        row("tour list's table", "tour list", "tableTour_1", "", false, "", "");
    }
    void returnInAFieldPressesTheButtonAlsoAfterTheButtonsHadTheFocus()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(bool, byClick);
        QFETCH(QString, typed);
        QFETCH(QString, pressed);
        CDialogSeam::Scope seam;
        const DialogCase &made = Dialogs().at(dialog);
        std::unique_ptr<CTitleDialog> d(made.make());
        QVERIFY(ShowActive(d.get()));
        if (made.before)
            QVERIFY(made.before(d.get()));
        auto *target = d->findChild<QWidget *>(field);
        QVERIFY(target);
        if (!button.isEmpty()) {
            auto *push = d->findChild<QPushButton *>(button);
            QVERIFY(push);
            if (byClick)
                QTest::mouseClick(push, Qt::LeftButton);
            else
                QVERIFY(TabTo(target, push));
            QVERIFY(d->isVisible());
        }
        QVERIFY(ClickInto(target));
        QStringList clicked;
        for (QPushButton *each : d->findChildren<QPushButton *>())
            connect(each, &QPushButton::clicked, d.get(), [&clicked, each] { clicked << each->objectName(); });
        QTest::keyClicks(QApplication::focusWidget(), typed);
        CDialogSeam::answerResult(0); // a box the button opens
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    }

    // The device list's Add in the main window: the operator fills the dialog and presses Return in
    // the password; the device is added and the dialog closes ("Save and Continue" would keep it).
    void aDeviceAddedWithReturnFromTheDeviceList()
    {
        std::unique_ptr<FatherTabWidget> window(new FatherTabWidget);
        window->resize(1024, 768);
        window->AddNewTab();
        window->show();
        auto *tile = window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Device"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        auto *page = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES));
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        const int rows = page->tableAll()->rowCount();

        CDialogSeam::Scope seam;
        QStringList steps;
        CDialogSeam::answerWith([&steps](QDialog *shown) {
            auto *d = qobject_cast<CDeviceAddDialog *>(shown);
            if (!d || !ShowActive(d))
                return -1;
            const CDeviceAddDialog::Form &f = d->form();
            if (!Type(f.lineDeviceName, QStringLiteral("Return cam"))
                || !Type(f.lineIPDomain, QStringLiteral("127.0.0.1")) || !Type(f.linePort, QStringLiteral("37999"))
                || !Type(f.lineUserName, QStringLiteral("admin")) || !Type(f.linePassword, QStringLiteral("admin")))
                return -1;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            steps << (d->isVisible() ? "open" : "closed") << f.lineDeviceName->text();
            return d->result();
        });
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
        QCOMPARE(steps, (QStringList{"closed", "Return cam"}));
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QVERIFY(DeviceId(QStringLiteral("Return cam")) > 0);
        QCOMPARE(page->tableAll()->rowCount(), rows + 1);
        ClickCloseButton(*window);
    }

    // The settings icon of the main window's title strip: the operator clicks a section button,
    // types the days of the system logs and presses Return there; the settings are saved and the
    // dialog closes.
    void settingsSavedWithReturnFromTheTitleStrip()
    {
        std::unique_ptr<FatherTabWidget> window(new FatherTabWidget);
        window->resize(1024, 768);
        QVERIFY(ShowActive(window.get()));
        CDialogSeam::Scope seam;
        QStringList steps;
        CDialogSeam::answerWith([&steps](QDialog *shown) {
            if (!qobject_cast<CSystemConfig *>(shown) || !ShowActive(shown))
                return -1;
            QTest::mouseClick(Named<QPushButton>(shown, "btnLogs"), Qt::LeftButton);
            if (!Type(Named<QWidget>(shown, "spbSysLogSV"), QStringLiteral("42")))
                return -1;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            steps << (shown->isVisible() ? "open" : "closed");
            return shown->result();
        });
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, TitleStripPoint(*window, CTitleStrip::SETTING));
        QCOMPARE(steps, QStringList{"closed"});
        QSettings config(WindowDataDir() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
        QCOMPARE(config.value(QStringLiteral("Logs/SystemLogSaveTime")).toInt(), 42);
        ClickCloseButton(*window);
    }
};

QTEST_MAIN(TestDialogReturn)
#include "TestDialogReturn.moc"
