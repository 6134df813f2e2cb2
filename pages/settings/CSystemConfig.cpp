/*
 * Builds the system settings dialog: seven titled groups stacked in one scroll area, a side bar
 * with one button per group, and btnApple, btnSave and btnCancel below. The constructor builds
 * every widget, marks the first section and loads the running settings from CAppContext before it
 * connects the handlers. The side bar and the scroll position stay in step: a side button animates
 * the scroll bar to its group, and every scroll value marks the group it falls in. Alarm sound
 * paths are edited in a local copy, one slot per alarm code, swapped in and out of a single path
 * field.
 */
#include "pages/settings/CSystemConfig.h"

#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/Tr.h"
#include "widgets/CFileLineEdit.h"
#include "widgets/CWaitingDialog.h"
#include "widgets/ComboRows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSound>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Returns the widget it was given, so building, naming and use fit in one expression.
template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    widget->setMinimumHeight(23);
    return widget;
}

QCheckBox *CheckBox(const char *name, const char *key, bool checked)
{
    auto *box = Named(new QCheckBox(Tr(key)), name);
    box->setChecked(checked);
    return box;
}

QLabel *Label(const char *name, const char *key)
{
    return Named(new QLabel(Tr(key)), name);
}

QComboBox *Combo(const char *name, std::initializer_list<const char *> keys)
{
    auto *combo = Named(new QComboBox, name);
    SetComboRowHeight(combo);
    // Row values count from 0 in key order, so each row's value equals its index: cmbInit's third
    // key has value 2.
    int value = 0;
    for (const char *key : keys)
        AddComboRow(combo, Tr(key), value++);
    return combo;
}

QSpinBox *Spin(const char *name, int maximum, int value)
{
    auto *spin = Named(new QSpinBox, name);
    // QSpinBox clamps a value outside 0..maximum, so 150 with a maximum of 120 shows 120.
    spin->setRange(0, maximum);
    spin->setValue(value);
    return spin;
}

// The three tables share the section index k: the key, side button name and group name of one
// section; buildForm creates the groups in this order.
const char *const kSectionKeys[CSystemConfig::SECTIONS] = {
    "Main.Basic Config", "Main.Alarm Setting", "Main.Device Manager", "Main.System And Language",
    "Main.Record store", "Main.Logs Config",   "Main.Buckup/Restore"};
const char *const kSideNames[CSystemConfig::SECTIONS] = {
    "btnBasic", "btnAlarm", "btnDeviceManager", "btnSystemAndLanguage", "btnRecord", "btnLogs", "btnBuckOrRe"};
const char *const kGroupNames[CSystemConfig::SECTIONS] = {
    "grbBasic", "grbAlarm", "grbDeviceManager", "grbSystemAndLanguage", "grbRecord", "grbLogs", "grbBuckOrRe"};
} // namespace

CSystemConfig::CSystemConfig(QWidget *parent) : CTitleDialog(parent, true), m_pContext(CAppContext::GetInstance())
{
    setObjectName(QStringLiteral("CSystemConfig"));
    setStyleSheet(AppStartup::LoadSheet(m_pContext->m_strQssDir, QStringLiteral("/dialogsheet.qss"),
                                        m_pContext->m_strResourceDir));
    // The form is built before anything reads or fills its widgets.
    buildForm();
    setTitle(Tr("Main.System Config"));
    // Marks the first section's button, which matches the scroll area at its top.
    UpdateSideBar(0);
    // Filled before the connections below, so loading triggers none of those handlers.
    fillFromContext();
    // Its setting is carried through every save unchanged; the operator does not see it.
    ckbEmap->hide();

    connect(cmbAlarmType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CSystemConfig::slot_currentIndexChanged);
    connect(lineSoundPath, &QLineEdit::textChanged, this, &CSystemConfig::slot_textChange);
    connect(btnSound, &QPushButton::clicked, this, &CSystemConfig::slot_btnSoundclick);
    // The Backup button has no member; it is found by the object name buildBackup gives it, as
    // btnApple, btnSave and btnCancel are found by the names from buildForm.
    connect(findChild<QPushButton *>(QStringLiteral("btnBackup")), &QPushButton::clicked, this,
            &CSystemConfig::slot_btnBackupClick);
    connect(btnRestore, &QPushButton::clicked, this, &CSystemConfig::slot_btnRestoreClick);
    // Animates the scroll bar's value property, so the scroll moves smoothly and still emits
    // valueChanged.
    m_pAnimation = new QPropertyAnimation(scrollArea->verticalScrollBar(), "value", this);
    // Every scroll value, the animation's included, marks the side bar again by position.
    connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &CSystemConfig::slo_valueChang);
    connect(ckbAutoFill, &QCheckBox::stateChanged, this, &CSystemConfig::slo_ckbAutoFill_stateChanged);
    connect(ckbCheckTime, &QCheckBox::stateChanged, this, &CSystemConfig::slo_ckbCheckTime_stateChanged);
    for (QPushButton *button : m_sideButtons)
        connect(button, &QPushButton::clicked, this, &CSystemConfig::btnclick);
    connect(findChild<QPushButton *>(QStringLiteral("btnApple")), &QPushButton::clicked, this,
            &CSystemConfig::btnApple_click);
    // Return saves and closes; the section buttons come first in the tab order.
    setDefaultButton(findChild<QPushButton *>(QStringLiteral("btnSave")));
    connect(findChild<QPushButton *>(QStringLiteral("btnSave")), &QPushButton::clicked, this,
            &CSystemConfig::btnSave_click);
    connect(findChild<QPushButton *>(QStringLiteral("btnCancel")), &QPushButton::clicked, this,
            &CSystemConfig::btnCancel_click);
}

CSystemConfig::~CSystemConfig() = default;

void CSystemConfig::buildForm()
{
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("CSystemConfigClass"));
    contentLayout->addWidget(inner);
    auto *outer = new QVBoxLayout(inner);
    auto *body = new QHBoxLayout;
    outer->addLayout(body);
    body->addWidget(buildSideBar());

    scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Only vertical scrolling: the contents take the width of the area.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setMinimumHeight(1520);
    auto *column = new QVBoxLayout(contents);
    // With no spacing the groups sit edge to edge, which makes the heights summed by SectionTop
    // place each group.
    column->setSpacing(0);
    column->setContentsMargins(9, 9, 10, 0);
    for (int k = 0; k < SECTIONS; ++k) {
        m_groups[k] = new QGroupBox(Tr(kSectionKeys[k]));
        m_groups[k]->setObjectName(QLatin1String(kGroupNames[k]));
        column->addWidget(m_groups[k]);
    }
    // The stretch takes any height left over after the last group.
    column->addStretch();
    // Each builder fills the group at its index in kSectionKeys.
    buildBasic(m_groups[0]);
    buildAlarm(m_groups[1]);
    buildDevice(m_groups[2]);
    buildSystem(m_groups[3]);
    buildRecord(m_groups[4]);
    buildLogs(m_groups[5]);
    buildBackup(m_groups[6]);
    // Set after the groups are filled, so the area receives the finished contents.
    scrollArea->setWidget(contents);
    body->addWidget(scrollArea);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    bottom->addStretch();
    // The bottom buttons get object names only; the constructor looks them up by those names.
    for (auto name : {std::make_pair("btnApple", "Main.Apple"), std::make_pair("btnSave", "Main.Save"),
                      std::make_pair("btnCancel", "Main.Cancel")}) {
        auto *button = new QPushButton(Tr(name.second));
        button->setObjectName(QLatin1String(name.first));
        button->setFixedSize(75, 23);
        bottom->addWidget(button);
    }
    outer->addLayout(bottom);
}

QWidget *CSystemConfig::buildSideBar()
{
    auto *bar = new QWidget;
    auto *column = new QVBoxLayout(bar);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < SECTIONS; ++k) {
        m_sideButtons[k] = new QPushButton(Tr(kSectionKeys[k]));
        m_sideButtons[k]->setObjectName(QLatin1String(kSideNames[k]));
        m_sideButtons[k]->setFixedSize(150, 50);
        column->addWidget(m_sideButtons[k]);
    }
    column->addStretch();
    return bar;
}

void CSystemConfig::buildBasic(QGroupBox *box)
{
    auto *column = new QVBoxLayout(box);
    auto *initRow = new QHBoxLayout;
    // Rows 0 to 2, matched directly against m_nInitMode in fillFromContext.
    cmbInit = Combo("cmbInit", {"Main.New page", "Main.Preview", "Main.Resume last page"});
    initRow->addWidget(Label("labInit", "Main.Initial Page:"));
    initRow->addWidget(cmbInit);
    initRow->addStretch();
    column->addLayout(initRow);
    ckbAutoStart = CheckBox("ckbAutoStart", "Main.Start With the OS", m_pContext->m_bAutoPower);
    ckbAutoLogin = CheckBox("ckbAutoLogin", "Main.Auto Login", m_pContext->m_bAutoLogin);
    ckbRecordePlan = CheckBox("ckbRecordePlan", "Main.Start time record", m_pContext->m_bStartRecordPlan);
    ckbRecoveryPreview = CheckBox("ckbRecoveryPreview", "Main.Restor the preview", m_pContext->m_bRecoverPreview);
    for (QWidget *w : {ckbAutoStart, ckbAutoLogin, ckbRecordePlan, ckbRecoveryPreview})
        column->addWidget(w);
    auto *replayRow = new QHBoxLayout;
    // Six entries, indexed by how many of the thresholds 5, 10, 15, 30 and 60 minutes the stored
    // replay time reaches.
    cmbReplayTime = Combo(
        "cmbReplayTime",
        {"Main.1Minutes", "Main.5Minutes", "Main.10Minutes", "Main.15Minutes", "Main.30Minutes", "Main.60Minutes"});
    replayRow->addWidget(Label("labReplayTime", "Main.Instantly replay time:"));
    replayRow->addWidget(cmbReplayTime);
    replayRow->addStretch();
    column->addLayout(replayRow);
}

void CSystemConfig::buildAlarm(QGroupBox *box)
{
    auto *grid = new QGridLayout(box);
    ckbAlarmSound = CheckBox("ckbAlarmSound", "Main.Pop the alarm dialog", m_pContext->m_bPopDialog);
    ckbEmap = CheckBox("ckbEmap", "Main.Pop EmapDialog", m_pContext->m_bPopEmap);
    ckbAcceptAll = CheckBox("ckbAcceptAll", "Main.Accept undeplyed alarm", m_pContext->m_bAcceptAll);
    ckbEventDialog = CheckBox("ckbEventDialog", "Main.Show Floating Window", m_pContext->m_bEventDialog);
    // Each check box spans three of the four grid columns.
    grid->addWidget(ckbAlarmSound, 0, 0, 1, 3);
    grid->addWidget(ckbEmap, 1, 0, 1, 3);
    grid->addWidget(ckbAcceptAll, 2, 0, 1, 3);
    grid->addWidget(ckbEventDialog, 3, 0, 1, 3);
    cmbAlarmType = Named(new QComboBox, "cmbAlarmType");
    cmbAlarmType->setMinimumWidth(100);
    SetComboRowHeight(cmbAlarmType);
    // Row values are alarm codes, not indexes; the sound slots read them back as indexes into
    // m_strAlarmSound.
    for (int code : CAlarmTypes::SettingsCodes())
        AddComboRow(cmbAlarmType, CAlarmTypes::SettingsText(code), code);
    grid->addWidget(Label("labAlarmType", "Main.Alarm Type:"), 4, 0);
    grid->addWidget(cmbAlarmType, 4, 1);
    lineSoundPath = Named(new CFileLineEdit, "lineSoundPath");
    grid->addWidget(Label("labSoundPath", "Main.Wav File Path:"), 5, 0);
    grid->addWidget(lineSoundPath, 5, 1, 1, 2);
    btnSound = new QPushButton;
    btnSound->setObjectName(QStringLiteral("btnSound"));
    btnSound->setFixedSize(18, 18);
    // The sound button sits in column 3 beside the path field, which spans columns 1 and 2.
    grid->addWidget(btnSound, 5, 3);
}

void CSystemConfig::buildDevice(QGroupBox *box)
{
    box->setMinimumHeight(60);
    auto *grid = new QGridLayout(box);
    ckbAutoFill = CheckBox("ckbAutoFill", "Main.Auto fill Port,Username and Password", m_pContext->m_bDeviceAutoFill);
    grid->addWidget(ckbAutoFill, 0, 0, 1, 2);
    labPort = Label("labPort", "Main.Port:");
    labUserName = Label("labUserName", "Main.Username:");
    labPassWord = Label("labPassWord", "Main.Password:");
    // Port, user and password start from the stored defaults.
    linePort = Named(new QLineEdit(m_pContext->m_strDevicePort), "linePort");
    lineUserName = Named(new QLineEdit(m_pContext->m_strDeviceUser), "lineUserName");
    linePassWord = Named(new QLineEdit(m_pContext->m_strDevicePassword), "linePassWord");
    linePassWord->setEchoMode(QLineEdit::Password);
    // Rows start at 1, below the check box in row 0, and each label and field pair takes one row.
    int row = 1;
    for (auto pair : {std::make_pair(labPort, linePort), std::make_pair(labUserName, lineUserName),
                      std::make_pair(labPassWord, linePassWord)}) {
        pair.second->setMaximumWidth(200);
        grid->addWidget(pair.first, row, 0);
        grid->addWidget(pair.second, row++, 1);
    }
    // Column 2 takes the spare width, so the fields stay at most 200 pixels wide at the left.
    grid->setColumnStretch(2, 1);
}

void CSystemConfig::buildSystem(QGroupBox *box)
{
    auto *column = new QVBoxLayout(box);
    auto *checkRow = new QHBoxLayout;
    ckbCheckTime = CheckBox("ckbCheckTime", "Main.Check Time Enable", m_pContext->m_bTimeSync);
    labCheckTime = Label("labCheckTime", "Main.Time To Check:");
    // Entry 0 is every day and entries 1 to 7 are the days from Monday to Sunday, the range
    // fillFromContext accepts.
    cmbCheckTime = Combo("cmbCheckTime",
                         {"Main.Everyday", "Main.Monday", "Main.Tuesday", "Main.Wednesday", "Main.Thursday",
                          "Main.Friday", "Main.SaturDay", "Main.SunDay"});
    timeeditCheckTime = Named(new QTimeEdit, "timeeditCheckTime");
    timeeditCheckTime->setDisplayFormat(QStringLiteral("hh:mm"));
    checkRow->addWidget(ckbCheckTime);
    checkRow->addSpacing(80);
    checkRow->addWidget(labCheckTime);
    checkRow->addWidget(cmbCheckTime);
    checkRow->addWidget(timeeditCheckTime);
    checkRow->addStretch();
    column->addLayout(checkRow);
    btnCheckTime = Named(new QPushButton(Tr("Main.Check Time")), "btnCheckTime");
    btnCheckTime->setMinimumWidth(75);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnCheckTime);
    buttonRow->addStretch();
    column->addLayout(buttonRow);
    auto *languageRow = new QHBoxLayout;
    cmbLanguage = Named(new QComboBox, "cmbLanguage");
    SetComboRowHeight(cmbLanguage);
    languageRow->addWidget(Label("labLanguage", "Main.Language:"));
    languageRow->addWidget(cmbLanguage);
    languageRow->addWidget(Label("labhint", "Main.Active after ReStart"));
    languageRow->addStretch();
    column->addLayout(languageRow);
    auto *maxRow = new QHBoxLayout;
    rdbFullScreen = Named(new QRadioButton(Tr("Main.Full Sereen")), "rdbFullScreen");
    rdbMaxWindow = Named(new QRadioButton(Tr("Main.Mainum Window")), "rdbMaxWindow");
    // The group keeps the two radio buttons exclusive; which one is checked comes from m_bMaxType.
    auto *maxGroup = new QButtonGroup(box);
    maxGroup->addButton(rdbFullScreen);
    maxGroup->addButton(rdbMaxWindow);
    maxRow->addWidget(Label("labMaxtype", "Main.Maximum Behaviour:"));
    maxRow->addWidget(rdbFullScreen);
    maxRow->addWidget(rdbMaxWindow);
    maxRow->addStretch();
    column->addLayout(maxRow);
}

void CSystemConfig::buildRecord(QGroupBox *box)
{
    auto *grid = new QGridLayout(box);
    int row = 0;
    // Each call puts a label and a path field on the next grid row, the field spanning six
    // columns.
    const auto pathRow = [&](const char *label, const char *key, const char *name) {
        auto *field = Named(new CFileLineEdit, name);
        grid->addWidget(Label(label, key), row, 0);
        grid->addWidget(field, row++, 1, 1, 6);
        return field;
    };
    linePicturePath = pathRow("labPicturePath", "Main.Picture Path:", "linePicturePath");
    lineHandleRdPath = pathRow("labHandleRdPath", "Main.Manual Recording Path:", "lineHandleRdPath");
    lineRemoteRdPath = pathRow("labRemoteRdPath", "Main.Device Recording Path:", "lineRemoteRdPath");
    lineBackupRdPath = pathRow("labBackupRdPath", "Main.Time/Alaem record Path:", "lineBackupRdPath");
    const auto radio = [](const char *name, const char *text) {
        // Format names are shown as typed, untranslated.
        return Named(new QRadioButton(QLatin1String(text)), name);
    };
    rdbJPEG = radio("rdbJPEG", "JPEG");
    rdbBMP = radio("rdbBMP", "BMP");
    m_pictureGroup = new QButtonGroup(box);
    // The button ids are the stored format numbers: JPEG 0, BMP 1.
    m_pictureGroup->addButton(rdbJPEG, 0);
    m_pictureGroup->addButton(rdbBMP, 1);
    grid->addWidget(Label("labPicType", "Main.Snap Picture Type:"), row, 0);
    grid->addWidget(rdbJPEG, row, 1);
    grid->addWidget(rdbBMP, row++, 2);
    rdbH264 = radio("rdbH264", "H26X");
    rdbMP4 = radio("rdbMP4", "MP4");
    rdbAVi = radio("rdbAVi", "AVI");
    m_recordGroup = new QButtonGroup(box);
    // Ids follow the stored numbers, H26X 0, AVI 1 and MP4 2, while the grid shows them in the
    // order H26X, MP4, AVI.
    m_recordGroup->addButton(rdbH264, 0);
    m_recordGroup->addButton(rdbAVi, 1);
    m_recordGroup->addButton(rdbMP4, 2);
    grid->addWidget(Label("labRecordType", "Main.Save Record Type:"), row, 0);
    grid->addWidget(rdbH264, row, 1);
    grid->addWidget(rdbMP4, row, 2);
    grid->addWidget(rdbAVi, row++, 3);
    // Free space goes up to 99 GB and the pack intervals up to 120 minutes.
    spbMinLimitSpace = Spin("spbMinLimitSpace", 99, m_pContext->m_nMinFreeSpace);
    spbHandlePackInterval = Spin("spbHandlePackInterval", 120, m_pContext->m_nHandlePackInterval);
    spbTimePackInterval = Spin("spbTimePackInterval", 120, m_pContext->m_nTimePackInterval);
    grid->addWidget(Label("labMinLimitSpace", "Main.Min Limit Space(GB):"), row, 0);
    grid->addWidget(spbMinLimitSpace, row++, 1);
    grid->addWidget(Label("labHandlePackInterval", "Main.Handle Pack Interval(Minute):"), row, 0);
    grid->addWidget(spbHandlePackInterval, row++, 1);
    grid->addWidget(Label("labTimePackInterval", "Main.Time Pack Interval(Minute):"), row, 0);
    grid->addWidget(spbTimePackInterval, row++, 1);
    ckbisCover = CheckBox("ckbisCover", "Main.Covers Video File", m_pContext->m_bOverwrite);
    grid->addWidget(ckbisCover, row, 0, 1, 3);
}

void CSystemConfig::buildLogs(QGroupBox *box)
{
    auto *row = new QHBoxLayout(box);
    // The running settings keep -1 for "no such key": the box shows 0, as for any absent value.
    spbAlarmLogSV = Spin("spbAlarmLogSV", 99, m_pContext->m_nAlarmLogSaveTime.load());
    spbSysLogSV = Spin("spbSysLogSV", 99, m_pContext->m_nSystemLogSaveTime.load());
    // A stored value of 0 or more counts as set; -1 stays unset until the box changes.
    m_bAlarmLogDaysSet = m_pContext->m_nAlarmLogSaveTime.load() >= 0;
    m_bSystemLogDaysSet = m_pContext->m_nSystemLogSaveTime.load() >= 0;
    // Connected after Spin gave the starting value, so only a later change marks the days as set.
    connect(spbAlarmLogSV, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { m_bAlarmLogDaysSet = true; });
    connect(spbSysLogSV, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { m_bSystemLogDaysSet = true; });
    row->addWidget(Label("labAlarmLogSV", "Main.Alarm Logs Storage Time:"));
    row->addWidget(spbAlarmLogSV);
    row->addWidget(Label("labSysLogSV", "Main.System Logs Storage Time:"));
    row->addWidget(spbSysLogSV);
    row->addStretch();
}

void CSystemConfig::buildBackup(QGroupBox *box)
{
    box->setMinimumHeight(50);
    auto *row = new QHBoxLayout(box);
    row->addSpacing(50);
    for (auto name : {std::make_pair("btnBackup", "Main.Backup"), std::make_pair("btnRestore", "Main.Restore")}) {
        auto *button = new QPushButton(Tr(name.second));
        button->setObjectName(QLatin1String(name.first));
        button->setMinimumSize(75, 23);
        row->addWidget(button);
    }
    // Looked up within the group after the loop, since the loop keeps no pointers.
    btnRestore = box->findChild<QPushButton *>(QStringLiteral("btnRestore"));
    // Beside the button while its file is read.
    m_pRestoreBusy = new CWaitingDialog(box);
    m_pRestoreBusy->setObjectName(QStringLiteral("restoreBusy"));
    m_pRestoreBusy->setFixedSize(23, 23);
    m_pRestoreBusy->setShowWhenStopped(false);
    row->addWidget(m_pRestoreBusy);
    m_pRestoreBusy->hide();
    row->addStretch();
}

void CSystemConfig::fillFromContext()
{
    const CAppContext *c = m_pContext;
    // An init mode outside the combo's rows falls back to the first, New page.
    cmbInit->setCurrentIndex(c->m_nInitMode >= 0 && c->m_nInitMode < cmbInit->count() ? c->m_nInitMode : 0);
    int replay = 0;
    // Counts the thresholds reached: a replay time of 12 passes 5 and 10, giving index 2 (10
    // minutes); under 5 gives 0, and 60 or more gives 5.
    for (int threshold : {5, 10, 15, 30, 60})
        replay += c->m_nReplayTime >= threshold ? 1 : 0;
    cmbReplayTime->setCurrentIndex(replay);

    // A local copy, so edits in the field change only this copy.
    for (int i = 0; i < SystemConfigValues::SOUND_COUNT; ++i)
        m_strAlarmSound[i] = c->m_strAlarmSound[i];
    // Shows the path of the alarm type now selected; the argument is not used.
    slot_currentIndexChanged(0);
    lineSoundPath->fileType = CFileLineEdit::WAV_FILE;

    // Called once by hand to set the enabled state from the loaded check boxes, before their
    // signals are connected.
    slo_ckbAutoFill_stateChanged(0);
    slo_ckbCheckTime_stateChanged(0);
    // Eight entries, so 0 to 7; any other stored day shows Everyday.
    cmbCheckTime->setCurrentIndex(c->m_nTimeSyncDay >= 0 && c->m_nTimeSyncDay <= 7 ? c->m_nTimeSyncDay : 0);
    // The stored time is parsed in the same hh:mm layout the edit displays.
    timeeditCheckTime->setTime(QTime::fromString(c->m_strTimeSyncTime, QStringLiteral("hh:mm")));
    const CInitLanguage *language = CInitLanguage::GetInstance();
    for (int i = 0; i < language->languageCount(); ++i) {
        const QString name = language->languageNameAt(i);
        // Each row's text is translated and its data is the untranslated name, which findData
        // compares with the stored language.
        AddComboRow(cmbLanguage, language->translate(name), name);
    }
    const int current = cmbLanguage->findData(c->m_strLanguage);
    // An unknown stored language selects the first row.
    cmbLanguage->setCurrentIndex(current >= 0 ? current : 0);
    (c->m_bMaxType ? rdbFullScreen : rdbMaxWindow)->setChecked(true);

    linePicturePath->setText(c->m_strPicturePath);
    lineHandleRdPath->setText(c->m_strHandleRecordPath);
    lineRemoteRdPath->setText(c->m_strRemoteRecordPath);
    lineBackupRdPath->setText(c->m_strBackupRecordPath);
    // button() returns null for an id with no button, so an unknown format leaves both radios
    // unchecked.
    if (QAbstractButton *picture = m_pictureGroup->button(c->m_nPictureFormat))
        picture->setChecked(true);
    if (QAbstractButton *record = m_recordGroup->button(c->m_nRecordFormat))
        record->setChecked(true);
}

int CSystemConfig::SectionTop(int k) const
{
    // Sums the heights of the groups above k: heights 200 and 150 for groups 0 and 1 give
    // SectionTop(2) = 350, and any k at or past SECTIONS sums all of them.
    int top = 0;
    for (int i = 0; i < k && i < SECTIONS; ++i)
        top += m_groups[i]->height();
    return top;
}

int CSystemConfig::SectionAt(int value) const
{
    // Finds the group whose span from top(k) up to, but not including, top(k+1) holds the scroll
    // value.
    for (int k = 0; k < SECTIONS - 1; ++k) {
        if (value >= SectionTop(k) && value < SectionTop(k + 1))
            return k;
    }
    // A value at or past the last group's top is the last group; a value below 0 falls back to the
    // first.
    return value >= SectionTop(SECTIONS - 1) ? SECTIONS - 1 : 0;
}

void CSystemConfig::slo_valueChang(int value)
{
    UpdateSideBar(SectionAt(value));
}

void CSystemConfig::btnclick()
{
    for (int k = 0; k < SECTIONS; ++k) {
        // The clicked side button is found through sender(); a call from anything else does
        // nothing.
        if (sender() == m_sideButtons[k]) {
            ScrollToGroup(SectionTop(k));
            // The side bar is marked at once, and valueChanged marks it again by position as the
            // animation moves.
            UpdateSideBar(k);
            return;
        }
    }
}

void CSystemConfig::ScrollToGroup(int position)
{
    // Stopping first lets a second click start from wherever the first scroll has reached.
    m_pAnimation->stop();
    m_pAnimation->setDuration(300);
    m_pAnimation->setStartValue(scrollArea->verticalScrollBar()->value());
    m_pAnimation->setEndValue(position);
    // KeepWhenStopped keeps the animation for reuse by later clicks.
    m_pAnimation->start(QAbstractAnimation::KeepWhenStopped);
}

void CSystemConfig::UpdateSideBar(int index)
{
    const QString r = m_pContext->m_strResourceDir;
    const bool dark = m_pContext->m_nStyle == 1;
    // Style 1 is the dark skin; any other value uses the light colours.
    const QString colour = dark ? QStringLiteral("b1b1b1") : QStringLiteral("787878");
    // The light skin's marked item is pale: its text stays dark there.
    const QString marked = dark ? QStringLiteral("ffffff") : QStringLiteral("1f2a3c");
    // The longest section name fills the 150-pixel button: little padding.
    const QString plain =
        QStringLiteral("QPushButton{border-image: url(%1/TabImages/itemuncheck.png);color:#%2;padding:0px 4px;}"
                       "QPushButton:hover{border-image: url(%1/TabImages/itemcheck.png);color:#%3;}")
            .arg(r, colour, marked);
    // Every button is first reset to the plain style, so only one stays marked.
    for (QPushButton *button : m_sideButtons)
        button->setStyleSheet(plain);
    // An index outside 0..SECTIONS-1 clears the mark and records -1.
    m_nSelectedSection = index >= 0 && index < SECTIONS ? index : -1;
    if (m_nSelectedSection >= 0)
        m_sideButtons[index]->setStyleSheet(
            QStringLiteral("QPushButton{border-image: url(%1/TabImages/itemcheck.png);color:#%2;padding:0px 4px;}")
                .arg(r, marked));
}

void CSystemConfig::slo_ckbAutoFill_stateChanged(int)
{
    // The state argument is ignored and the box is read directly, so the manual call with 0 works
    // as well.
    const bool on = ckbAutoFill->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{labPort, labUserName, labPassWord, linePort, lineUserName, linePassWord})
        w->setEnabled(on);
}

void CSystemConfig::slo_ckbCheckTime_stateChanged(int)
{
    const bool on = ckbCheckTime->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{labCheckTime, cmbCheckTime, timeeditCheckTime})
        w->setEnabled(on);
}

void CSystemConfig::slot_currentIndexChanged(int)
{
    // The current alarm type's code picks which slot of the local sound copy the field shows.
    const int code = ComboRowValue(cmbAlarmType, cmbAlarmType->currentIndex());
    lineSoundPath->setText(m_strAlarmSound[code]);
}

void CSystemConfig::slot_textChange(const QString &text)
{
    const int code = ComboRowValue(cmbAlarmType, cmbAlarmType->currentIndex());
    // Typing stores into the current type's slot; loading a slot's text also fires this and writes
    // the same text back.
    m_strAlarmSound[code] = text;
}

void CSystemConfig::slot_btnSoundclick()
{
    // Plays the file named in the field, whether or not the settings are saved afterwards.
    QSound::play(lineSoundPath->text());
}
