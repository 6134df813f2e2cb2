/*
 * Holds the program-wide state reached through one lazily made instance: the data, resource and
 * style-sheet folders worked out from the program folder, every Config.ini value read once at
 * construction, painter colours, tree icons and tab images, and the logic router built by a
 * factory set beforehand. Two mutex-guarded stores cross threads: alarm popup records, added under
 * a key in one thread and taken in another, and a pool of event records that are recycled instead
 * of deleted until the context itself goes. Construction order matters, since the skin read from
 * Config.ini picks the folders the colours and images load from.
 */
#include "app/CAppContext.h"

#include "app/BuiltInAdmin.h"
#include "app/CAlarmTypes.h"
#include "app/CInitLanguage.h"
#include "app/CloudErrorTexts.h"
#include "core/TakeUnderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <cstdlib>

CAppContext *CAppContext::s_instance = nullptr;
// Null until SetLogicRouterFactory is called; while null, GetLogicMdl makes nothing.
CAppContext::LogicRouterFactory CAppContext::s_logicRouterFactory = nullptr;

namespace {
// Directory reached from `from` by `relative`, absolute; empty when it does not exist.
QString changedInto(const QString &from, const QString &relative)
{
    QDir dir(from);
    // cd fails for a missing folder, so callers get an empty path rather than a wrong one.
    return dir.cd(relative) ? dir.absolutePath() : QString();
}

bool readBool(const QSettings &s, const char *key)
{
    return s.value(QLatin1String(key)).toString() == QLatin1String("true");
}

int readDecimal(const QSettings &s, const char *key)
{
    // The whole text must be a number: "12x" or an absent key give 0.
    return s.value(QLatin1String(key)).toString().toInt(nullptr, 10);
}

int readLeadingDigits(const QSettings &s, const char *key)
{
    // atoi stops at the first non-digit: "60 days" gives 60, "abc" or an absent key give 0.
    return std::atoi(s.value(QLatin1String(key)).toString().toUtf8().constData());
}

// A log retention in days; -1 (keep every row) unless the key holds a whole number of days. An
// absent key, or text like "0.5" or "60 days", must not read as the 0 of its leading digits, which
// would empty the log at the next purge.
int readRetentionDays(const QSettings &s, const char *key)
{
    const QString text = s.value(QLatin1String(key)).toString().trimmed();
    bool ok = false;
    const int days = text.toInt(&ok, 10);
    // For example "60" gives 60, while "-3" or "0.5" warn and give -1; an absent or blank key
    // gives -1 with no warning.
    if (!ok || days < 0) {
        if (!text.isEmpty())
            qWarning("settings: the retention Logs/%s is no number of days; every row of that log is kept", key);
        return -1;
    }
    return days;
}

QString readText(const QSettings &s, const char *key)
{
    return s.value(QLatin1String(key)).toString();
}

// Frame `index` of a strip of `count` equal frames side by side or stacked.
QPixmap stripFrame(const QString &path, int count, int index, Qt::Orientation orientation)
{
    // An empty path or a count of zero or less gives a null pixmap.
    if (path.isEmpty() || count <= 0)
        return QPixmap();
    const QPixmap strip(path);
    if (strip.isNull())
        return QPixmap();
    if (orientation == Qt::Horizontal) {
        // Integer division drops the remainder: a 250-pixel strip of 4 frames has 62-pixel frames,
        // and frame 3 starts at x 186, leaving the last 2 pixels unused.
        const int width = strip.width() / count;
        return strip.copy(width * index, 0, width, strip.height());
    }
    const int height = strip.height() / count;
    return strip.copy(0, height * index, strip.width(), height);
}
} // namespace

CAppContext *CAppContext::GetInstance()
{
    // Built with no argument, so the folders are found from the application's own folder.
    if (!s_instance)
        s_instance = new CAppContext;
    return s_instance;
}

void CAppContext::release()
{
    // A later GetInstance builds a fresh context, which reads Config.ini again.
    delete s_instance;
    s_instance = nullptr;
}

CAppContext::CAppContext(const QString &programDir)
{
    // -1 marks a cell that LoadImages does not fill; GetTreeIcon returns null for it.
    for (auto &row : m_nTreeIconIndex) {
        for (int &cell : row)
            cell = -1;
    }

    const QString program = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    // Worked out before Config.ini is opened below.
    m_strDataDir = changedInto(program, QStringLiteral("../Organization/"));

    QSettings style(configPath(), QSettings::IniFormat);
    style.setIniCodec("UTF-8");
    const int skin = style.value(QStringLiteral("style/style")).toInt();
    QString folder;
    // Only skins 1 and 2 pick a folder; any other value leaves m_nStyle unchanged and the folder
    // name empty.
    if (skin == 1 || skin == 2) {
        m_nStyle = skin;
        folder = skin == 1 ? QStringLiteral("ResourcesBlank") : QStringLiteral("ResourcesWhite");
    }
    m_strResourceDir = changedInto(program, QStringLiteral("../") + folder + QStringLiteral("/"));
    m_strQssDir = changedInto(program, QStringLiteral("../") + folder + QStringLiteral("/Qss/"));

    m_strUserInfoPath = m_strDataDir + QStringLiteral("/userinfo.xml");
    m_strRoleInfoPath = m_strDataDir + QStringLiteral("/roleinfo.xml");
    m_strViewInfoPath = m_strDataDir + QStringLiteral("/viewinfo.xml");

    // readPainterColors must come after the folders are set, as it reads from m_strQssDir.
    ReadConfig();
    readPainterColors();
}

CAppContext::~CAppContext()
{
    ReleaseLogicMdl();
    qDeleteAll(m_listTreeIcons);
    qDeleteAll(m_listRetiredIcons);
    // A record is either registered or in the free list, never both.
    qDeleteAll(m_mapEventRecords);
    qDeleteAll(m_listFreeEventRecords);
}

void CAppContext::SetLogicRouterFactory(LogicRouterFactory factory)
{
    s_logicRouterFactory = factory;
}

ILogicRouter *CAppContext::GetLogicMdl()
{
    // Retried on each call until a factory is set; once made, the router is kept until
    // ReleaseLogicMdl.
    if (!m_pLogicMdl && s_logicRouterFactory)
        m_pLogicMdl = s_logicRouterFactory();
    return m_pLogicMdl;
}

void CAppContext::ReleaseLogicMdl()
{
    // After this the next GetLogicMdl builds a new router through the factory.
    delete m_pLogicMdl;
    m_pLogicMdl = nullptr;
}

void CAppContext::ReadConfig()
{
    // An absent key falls back to each reader's default: false, 0, empty text, or -1 for the
    // retentions.
    QSettings s(configPath(), QSettings::IniFormat);
    s.setIniCodec("UTF-8");

    s.beginGroup(QStringLiteral("Login"));
    m_bAutoLogin = readBool(s, "AutoLogin");
    s.endGroup();

    s.beginGroup(QStringLiteral("Basic"));
    m_nInitMode = readDecimal(s, "Init");
    m_nScale = readDecimal(s, "Scale");
    m_bAutoPower = readBool(s, "AutoPower");
    m_bStartRecordPlan = readBool(s, "StartRecordPlan");
    m_bRecoverPreview = readBool(s, "RecoverPreview");
    m_nReplayTime = readDecimal(s, "ReplayTime");
    m_bDisableLtCloud = readBool(s, "Disableltcloud");
    m_bDisableHsCloud = readBool(s, "Disablehscloud");
    s.endGroup();

    s.beginGroup(QStringLiteral("Alarm"));
    m_bPopDialog = readBool(s, "PopDialog");
    m_bPopEmap = readBool(s, "PopEmap");
    m_bAcceptAll = readBool(s, "AcceptAll");
    m_bEventDialog = readBool(s, "EventDialog");
    // Indexed by alarm type code; code 9 has no key.
    for (int i = 0; i < CAlarmTypes::CODE_COUNT; ++i) {
        // Code 9 has no key, so its sound entry keeps its previous value.
        if (const char *key = CAlarmTypes::SoundKey(i))
            m_strAlarmSound[i] = readText(s, key);
    }
    s.endGroup();

    s.beginGroup(QStringLiteral("Device"));
    m_bDeviceAutoFill = readBool(s, "AutoFill");
    m_strDevicePort = readText(s, "Port");
    m_strDeviceUser = readText(s, "UserName");
    m_strDevicePassword = readText(s, "PassWord");
    s.endGroup();

    s.beginGroup(QStringLiteral("System"));
    m_bMaxType = readBool(s, "Maxtype");
    m_strLanguage = readText(s, "Language");
    m_bTimeSync = readBool(s, "isCheck");
    m_nTimeSyncDay = readLeadingDigits(s, "CheckDate");
    m_strTimeSyncTime = readText(s, "CheckTime");
    s.endGroup();

    s.beginGroup(QStringLiteral("Storage"));
    m_strPicturePath = readText(s, "PicturePath");
    m_strHandleRecordPath = readText(s, "HandleRecordPath");
    m_strRemoteRecordPath = readText(s, "RemoteRecordPath");
    m_strBackupRecordPath = readText(s, "BackupRecordPath");
    m_nPictureFormat = readDecimal(s, "Picture");
    m_nRecordFormat = readDecimal(s, "Record");
    m_nMinFreeSpace = readLeadingDigits(s, "MiniLimitSpace");
    m_nHandlePackInterval = readLeadingDigits(s, "HandlePackInterval");
    m_nTimePackInterval = readLeadingDigits(s, "TimePackInterval");
    m_bOverwrite = readBool(s, "isCover");
    s.endGroup();

    s.beginGroup(QStringLiteral("Logs"));
    m_nAlarmLogSaveTime = readRetentionDays(s, "AlarmLogSaveTime");
    m_nSystemLogSaveTime = readRetentionDays(s, "SystemLogSaveTime");
    s.endGroup();

    s.beginGroup(QStringLiteral("vveye"));
    m_strP2pServerIp = readText(s, "ServerIP");
    m_nP2pServerPort = readLeadingDigits(s, "ServerPort");
    m_strP2pLoginName = readText(s, "LoginName");
    m_strP2pLoginPwd = readText(s, "LoginPwd");
    m_nP2pType = readLeadingDigits(s, "type");
    s.endGroup();

    // Read by its full key, outside any group; text that is not a number gives 0.
    m_nP2p = s.value(QStringLiteral("P2P/p2p")).toInt();

    s.beginGroup(QStringLiteral("About"));
    m_strAboutName = readText(s, "Name");
    m_strAboutVersion = readText(s, "Version");
    m_strAboutReleaseDate = readText(s, "RealseData");
    m_strAboutEmail = readText(s, "Email");
    m_strAboutHome = readText(s, "Home");
    m_strAboutContact = readText(s, "Contact");
    s.endGroup();
}

void CAppContext::readPainterColors()
{
    QSettings s(m_strQssDir + QStringLiteral("/QPainterColor.ini"), QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    // One text colour serves every tab, while the background colours differ for each.
    const int text = s.value(QStringLiteral("PTBQFont1")).toInt();
    for (int &c : m_nTabTextColor)
        c = text;
    m_nTabBgColor[0] = s.value(QStringLiteral("PTBBG1")).toInt();
    m_nTabBgColor[1] = s.value(QStringLiteral("PTBBG2")).toInt();
    m_nTabBgColor[2] = s.value(QStringLiteral("PTBBG3")).toInt();
    m_nTabHeight = s.value(QStringLiteral("TabHight")).toInt();
    m_nTabTop = s.value(QStringLiteral("top")).toInt();
}

int CAppContext::NextSequence()
{
    return m_seqRequest.Next();
}

void CAppContext::BuildDeviceRights()
{
    const QString admin = QString::fromLatin1(kBuiltInAdminName);
    // The built-in administrator gets a single entry mapping its name to itself instead of
    // per-device rights.
    if (m_strUserName == admin) {
        m_mapDeviceRights.insert(admin, admin);
        return;
    }
    // Keys are "device:channel"; a key without a colon falls under an empty device name. Rights of
    // one device are combined by bitwise AND of their decimal values: "7:1" = "6" and "7:2" = "3"
    // give "7" = "2". The map is not cleared here, so entries already in it take part in the AND.
    for (auto it = m_mapChannelRights.constBegin(); it != m_mapChannelRights.constEnd(); ++it) {
        const QString &key = it.key();
        const int colon = key.indexOf(QLatin1Char(':'));
        const QString device = colon < 0 ? QString() : key.left(colon);
        auto found = m_mapDeviceRights.find(device);
        if (found != m_mapDeviceRights.end())
            found.value() = QString::number(found.value().toLongLong(nullptr, 10) & it.value().toLongLong(nullptr, 10));
        else
            m_mapDeviceRights.insert(device, it.value());
    }
}

int CAppContext::GetFreePreviewPage() const
{
    // The first of the four live pages not in use; -1 when all four are taken.
    for (int i = 0; i < 4; ++i) {
        if (!m_bLivePageUsed[i])
            return i;
    }
    return -1;
}

void CAppContext::LoadImages()
{
    // The old icon objects stay alive until the context goes: pages may still hold pointers to them.
    m_listRetiredIcons += m_listTreeIcons;
    m_listTreeIcons.clear();
    struct Cell
    {
        int type;
        int state;
        const char *name;
    };
    static const Cell kCells[] = {
        {0, 0, "Group"},        {1, 0, "DVROnline"},     {1, 1, "DVROffline"},     {2, 0, "CameraMonitor"},
        {2, 1, "CameraOnline"}, {2, 2, "CameraMonitor"}, {2, 3, "CameraPlayback"}, {3, 0, "IPCOnline"},
        {3, 1, "IPCOffline"},   {3, 2, "IPCMonitor"},    {3, 3, "IPCPlayback"},    {4, 1, "AlarmOut"},
        {4, 0, "AlarmIn"},      {5, 0, "AlarmOut"},
    };
    for (const Cell &cell : kCells) {
        // The index is the list size before the append, that is the icon's position;
        // "CameraMonitor" and "AlarmOut" each appear twice and get separate icon objects.
        m_nTreeIconIndex[cell.type][cell.state] = m_listTreeIcons.size();
        m_listTreeIcons.append(new QIcon(GetTreeIconPath(QString::fromLatin1(cell.name))));
    }
    // Type 5 state 1 shares state 0's icon; cells not listed keep the -1 from the constructor.
    m_nTreeIconIndex[5][1] = m_nTreeIconIndex[5][0];

    struct Tab
    {
        QImage CAppContext::*image;
        const char *file;
    };
    static const Tab kTabs[] = {
        {&CAppContext::m_imgAddTab, "addtab.png"},
        {&CAppContext::m_imgAddTabPass, "addtab_pass.png"},
        {&CAppContext::m_imgTabList, "tab_list.png"},
        {&CAppContext::m_imgTabListPass, "tab_list_pass.png"},
        {&CAppContext::m_imgTitle, "title.png"},
        {&CAppContext::m_imgBlank, "blank.png"},
        {&CAppContext::m_imgClose, "close.png"},
        {&CAppContext::m_imgClosePass, "close_pass.png"},
        {&CAppContext::m_imgMin, "min.png"},
        {&CAppContext::m_imgMinPass, "min_pass.png"},
        {&CAppContext::m_imgMax, "max.png"},
        {&CAppContext::m_imgMaxPass, "max_pass.png"},
        {&CAppContext::m_imgReinstate, "reinstate.png"},
        {&CAppContext::m_imgReinstatePass, "reinstate_pass.png"},
        {&CAppContext::m_imgUser, "user.png"},
        {&CAppContext::m_imgUserPass, "user_pass.png"},
        {&CAppContext::m_imgSetting, "setting.png"},
        {&CAppContext::m_imgSettingPass, "setting_pass.png"},
        {&CAppContext::m_imgCpu, "cpu.png"},
        {&CAppContext::m_imgCpuRed, "cpu_red.png"},
        {&CAppContext::m_imgAlarmVoiceOn, "alarm_voice_on.png"},
        {&CAppContext::m_imgAlarmVoiceOff, "alarm_voice_off.png"},
        {&CAppContext::m_imgAlarmWarning, "alarm_warning.png"},
    };
    for (const Tab &tab : kTabs)
        (this->*tab.image).load(m_strResourceDir + QStringLiteral("/TabImages/") + QString::fromLatin1(tab.file));
}

QString CAppContext::GetTreeIconPath(const QString &name) const
{
    return m_strResourceDir + QStringLiteral("/TreeIcon/") + name + QStringLiteral(".png");
}

QIcon *CAppContext::GetTreeIcon(int type, int state) const
{
    // The index table covers 6 types by 4 states.
    if (type < 0 || type >= 6 || state < 0 || state >= 4)
        return nullptr;
    const int index = m_nTreeIconIndex[type][state];
    // The icon stays owned by the context and valid until the context is destroyed, even after
    // LoadImages retires it.
    return index >= 0 && index < m_listTreeIcons.size() ? m_listTreeIcons.at(index) : nullptr;
}

QPixmap CAppContext::GetStripPixmap(const QString &path, int count, int index)
{
    return stripFrame(path, count, index, Qt::Horizontal);
}

QPixmap CAppContext::GetStripPixmapV(const QString &path, int count, int index)
{
    return stripFrame(path, count, index, Qt::Vertical);
}

QPixmap CAppContext::MakeTabPixmap(const QString &imagePath, const QString &caption)
{
    // Scaled to fit 100 by 64 with the aspect ratio kept; a picture that cannot be loaded gives a
    // null tile, returned as it is.
    QPixmap tile = QPixmap(imagePath).scaled(100, 64, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (tile.isNull())
        return tile;
    QPainter painter(&tile);
    // The tab's slanted edges take the caption's row at both ends: a long caption is set smaller
    // rather than run into them.
    const QRect area(TAB_CAPTION_MARGIN, 44, 100 - 2 * TAB_CAPTION_MARGIN, 20);
    QFont font = TabCaptionFont();
    // Measured on the picture, whose resolution may differ from the screen's.
    while (QFontMetrics(font, &tile).horizontalAdvance(caption) > area.width() && font.pointSizeF() > 7)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter,
                     QFontMetrics(font, &tile).elidedText(caption, Qt::ElideRight, area.width()));
    return tile;
}

QFont CAppContext::TabCaptionFont()
{
    const bool first = CInitLanguage::GetInstance()->currentLanguageIndex() == 0;
    // Language index 0 uses the font named by the UTF-8 literal, every other language Arial, both
    // at 10 points.
    return QFont(first ? QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93") : QStringLiteral("Arial"), 10);
}

QString CAppContext::GetCloudErrorText(int code) const
{
    CInitLanguage *lang = CInitLanguage::GetInstance();
    // A code without English text gives the translated "Unknow error" followed by the code, for
    // example "…(42)" for code 42.
    if (const char *text = CloudErrorEnglishText(code))
        return lang->translate(QString::fromUtf8(text));
    return QStringLiteral("%1(%2)").arg(lang->translate(QStringLiteral("Unknow error"))).arg(code);
}

int CAppContext::AddAlarmRecord(AlarmPopupRecord *record)
{
    // The key is drawn before the lock and written into the caller's record too, so the stored
    // copy carries it; the copy shares the linkage, so the caller may drop its own record.
    const int key = m_seqAlarmPopups.Next();
    std::lock_guard<std::mutex> lock(m_mutexAlarmPopups);
    record->key = key;
    m_mapAlarmPopups.insert(key, *record);
    return key;
}

int CAppContext::TakeAlarmRecord(int key, AlarmPopupRecord *out)
{
    // Guarded by the same mutex that AddAlarmRecord takes.
    return TakeUnderLock(m_mutexAlarmPopups, m_mapAlarmPopups, key, out);
}

void CAppContext::ClearAlarmRecords()
{
    QMap<int, AlarmPopupRecord> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutexAlarmPopups);
        // Only the swap happens under the lock; the records are destroyed when dropped goes out of
        // scope, so no linkage deleter runs while the mutex is held.
        dropped.swap(m_mapAlarmPopups);
    }
    // The linkage copies go with the records, outside the lock.
}

AlarmEventRecord *CAppContext::NewEventRecord()
{
    std::lock_guard<std::mutex> lock(m_mutexEventRecords);
    AlarmEventRecord *record;
    if (m_listFreeEventRecords.isEmpty()) {
        record = new AlarmEventRecord;
        // New records get an id from the sequence; a reused record keeps its own, so each record
        // object has one id for its whole life.
        record->id = m_seqEventRecords.Next();
    } else {
        // Reused as it is, id and old contents included; the caller fills it.
        record = m_listFreeEventRecords.takeFirst();
    }
    m_mapEventRecords.insert(record->id, record);
    return record;
}

AlarmEventRecord *CAppContext::GetEventRecord(int id)
{
    std::lock_guard<std::mutex> lock(m_mutexEventRecords);
    // Null for an id never made or already freed; a record is deleted only with the context, so a
    // returned pointer stays valid even after FreeEventRecord.
    return m_mapEventRecords.value(id, nullptr);
}

void CAppContext::FreeEventRecord(int id)
{
    std::lock_guard<std::mutex> lock(m_mutexEventRecords);
    AlarmEventRecord *record = m_mapEventRecords.take(id);
    // An unknown or already freed id is ignored, so a record never enters the free list twice.
    if (!record)
        return;
    record->isFree = true;
    m_listFreeEventRecords.append(record);
}
