/*
 * Builds the start page in code: three framed groups, each with a title, a hover line and a row of
 * picture buttons, one button per entry of kTiles. The table drives everything. buildForm makes
 * and places a button for each entry, and the constructor gives it an image, a caption and
 * visibility from the user's menu rights. The slots map a signalling button back to its entry by
 * object name. Hovering fills the group's hover line with the tile's description, leaving clears
 * all three lines, and a click emits the tile's page kind.
 */
#include "mainwindow/CNewtab.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "widgets/CPictureToolButton.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Group values index the three frames, hover labels and tile rows, so their order must match
// kFrames and the other per-group tables.
enum { GROUP_OPERATION, GROUP_SEARCH, GROUP_CONFIGURATION, NO_PAGE = -1 };

// One start page button; entries with NO_PAGE also have a null description and right 0, so they
// are hidden and never connected.
struct Tile
{
    // Object name of the button, and the key tileNamed uses to find the entry from a signal's
    // sender.
    const char *name;
    int group;
    // Appended to the resource directory to give the button's image path.
    const char *image;
    const char *caption;
    int type; // page kind a click asks for, NO_PAGE for tiles never shown
    const char *description;
    // A single bit tested against CAppContext's menu rights; a tile shows only if that bit is set.
    int right; // menu right needed; 0: hidden for every user
};

// In form order.
const Tile kTiles[] = {
    {"VideoWall", GROUP_OPERATION, "/Newtab/VideoWall.png", "NewTab.Video Wall", NO_PAGE, nullptr, 0},
    {"LiveView", GROUP_OPERATION, "/Newtab/LiveView", "NewTab.Live View", TAB_LIVEVIEW,
     "NewTab.The channel group liveview operation. Here you can record, snapshot and realize PTZ operation.", 0x8000},
    {"Intercom", GROUP_OPERATION, "/Newtab/Intercom", "NewTab.Intercom", NO_PAGE, nullptr, 0},
    {"Access", GROUP_OPERATION, "/Newtab/Access", "NewTab.Access", NO_PAGE, nullptr, 0},
    {"Event", GROUP_OPERATION, "/Newtab/Event", "NewTab.Event", TAB_EVENT,
     "NewTab.Real-time display device upload alarm information.", 0x2000},
    {"PeopleCounting", GROUP_SEARCH, "/Newtab/PeopleCounting", "NewTab.People Counting", NO_PAGE, nullptr, 0},
    {"Playback", GROUP_SEARCH, "/Newtab/Playback", "NewTab.Playback", TAB_PLAYBACK,
     "NewTab.Search and playback remote video files of the channel group, and export operation.", 0x4000},
    {"E_Map", GROUP_SEARCH, "/Newtab/Map", "NewTab.E-Map", NO_PAGE, nullptr, 0},
    {"Log", GROUP_SEARCH, "/Newtab/Log", "NewTab.Log", TAB_LOG,
     "NewTab.Log search. It is to search client log and device log.", 0x100},
    {"DevideCFG", GROUP_CONFIGURATION, "/Newtab/DeviceCFG", "NewTab.Devide CFG", TAB_DEVICECFG,
     "NewTab.Configure the devices and channels.", 0x40},
    {"User", GROUP_CONFIGURATION, "/Newtab/User2", "NewTab.User", TAB_USER,
     "NewTab.Add, delete, modify VMS users, roles, set user authorities and role authorities.", 0x4},
    {"Device", GROUP_CONFIGURATION, "/Newtab/Devices", "NewTab.Devices", TAB_DEVICES,
     "NewTab.Add,delete, modify device.", 0x80},
    {"TourTask", GROUP_CONFIGURATION, "/Newtab/TourTask", "NewTab.Tour & Task", TAB_TOURTASK, "NewTab.Set tour task.",
     0x10},
    {"EventConfig", GROUP_CONFIGURATION, "/Newtab/EventConfig", "NewTab.Event Congfig", NO_PAGE, nullptr, 0},
    {"RecordPlan", GROUP_CONFIGURATION, "/Newtab/RecordPlan", "NewTab.Record Plan", NO_PAGE, nullptr, 0},
};

// Linear search; names in kTiles are distinct, so the first match is the only one. An unknown name
// gives nullptr.
const Tile *tileNamed(const QString &name)
{
    for (const Tile &tile : kTiles) {
        if (name == QLatin1String(tile.name))
            return &tile;
    }
    return nullptr;
}

// Per-group tables of object names, translation keys and fixed geometry, indexed by the group
// values above.
const char *const kFrames[] = {"frame_Operation", "frame_Seach", "frame_Configration"};
const char *const kTitles[] = {"lable_Operation_title", "label_Seach_title", "label_Configration_title"};
const char *const kHovers[] = {"lable_Operation_hover", "label_Seach_hover", "label_Configration_hover"};
const char *const kTitleKeys[] = {"NewTab.Operation", "NewTab.Seach", "NewTab.Configration"};
const QRect kTitleRects[] = {QRect(0, 0, 131, 31), QRect(0, 0, 131, 31), QRect(0, 0, 141, 31)};
const QRect kHoverRects[] = {QRect(20, 170, 711, 21), QRect(20, 176, 751, 20), QRect(20, 170, 751, 21)};
const QRect kRowRects[] = {QRect(50, 40, 831, 123), QRect(50, 40, 841, 123), QRect(50, 40, 848, 123)};
} // namespace

CNewtab::CNewtab(QWidget *parent) : QWidget(parent)
{
    buildForm();
    // Group titles are translated once, when the page is made.
    for (int g = 0; g < 3; ++g)
        m_pTitle[g]->setText(Tr(kTitleKeys[g]));
    const QString resources = CAppContext::GetInstance()->m_strResourceDir;
    // Rights are read once: a start page shows what its user could open when it was made.
    const int rights = CAppContext::GetInstance()->m_nMenuRights;
    for (const Tile &tile : kTiles) {
        // findChild searches recursively, so it finds buttons the row layouts moved into the row
        // widgets. Every tile name must name a button made by buildForm.
        auto *button = findChild<CPictureToolButton *>(QString::fromLatin1(tile.name));
        button->setImage(resources + QString::fromLatin1(tile.image));
        button->setText(Tr(tile.caption));
        // For example, rights 0x4100 show Playback (0x4000) and Log (0x100) and hide the rest.
        // Right 0 hides a tile whatever the user's rights.
        if (tile.right == 0 || (rights & tile.right) == 0) {
            button->hide();
            continue;
        }
        // Hidden buttons get no connections, so even a hidden tile could never ask for a page.
        connect(button, &CPictureToolButton::sig_mousestay, this, &CNewtab::slot_tabstay);
        connect(button, &CPictureToolButton::sig_mouseleave, this, &CNewtab::slot_tableave);
        connect(button, &CPictureToolButton::clicked, this, &CNewtab::slot_tabclick);
    }
}

CNewtab::~CNewtab() = default;

void CNewtab::buildForm()
{
    setObjectName(QStringLiteral("Cnewtab"));
    resize(955, 722);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout->addWidget(central);
    auto *grid = new QGridLayout(central);
    grid->setSpacing(6);
    // Spacers around column 1 keep the groups centred.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1, 2, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);
    // Expanding spacers in columns 0 and 2, spanning rows 1 to 8, hold the frames in column 1
    // between them.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0, 8, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2, 8, 1);
    // Grid rows of the three frames, with spacer rows between them.
    const int rows[] = {1, 4, 7};
    QHBoxLayout *tileRows[3];
    for (int g = 0; g < 3; ++g) {
        auto *frame = new QFrame(central);
        frame->setObjectName(QString::fromLatin1(kFrames[g]));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Only the search and configuration frames get a horizontal stretch factor.
        if (g > 0)
            policy.setHorizontalStretch(100);
        frame->setSizePolicy(policy);
        frame->setMinimumSize(0, 200);
        // Minimum and maximum together fix each frame at 200 pixels high.
        frame->setMaximumHeight(200);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        grid->addWidget(frame, rows[g], 1);
        m_pTitle[g] = new QLabel(frame);
        m_pTitle[g]->setObjectName(QString::fromLatin1(kTitles[g]));
        m_pTitle[g]->setGeometry(kTitleRects[g]);
        m_pHover[g] = new QLabel(frame);
        m_pHover[g]->setObjectName(QString::fromLatin1(kHovers[g]));
        m_pHover[g]->setGeometry(kHoverRects[g]);
        QFont hoverFont = m_pHover[g]->font();
        hoverFont.setFamily(QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"));
        m_pHover[g]->setFont(hoverFont);
        auto *rowWidget = new QWidget(frame);
        rowWidget->setGeometry(kRowRects[g]);
        tileRows[g] = new QHBoxLayout(rowWidget);
        tileRows[g]->setSpacing(20);
        tileRows[g]->setContentsMargins(0, 0, 0, 0);
    }
    for (const Tile &tile : kTiles) {
        // Made as children of the page; adding one to a row layout moves it into that row's
        // widget.
        auto *button = new CPictureToolButton(this);
        button->setObjectName(QString::fromLatin1(tile.name));
        button->setMinimumSize(121, 121);
        // Within a row, buttons appear in kTiles order, which is why the table is kept in form
        // order.
        tileRows[tile.group]->addWidget(button);
    }
    for (QHBoxLayout *row : tileRows)
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

int CNewtab::TileRight(const QString &name)
{
    const Tile *tile = tileNamed(name);
    // Unknown names give 0, the same as tiles hidden from every user.
    return tile ? tile->right : 0;
}

void CNewtab::slot_tabstay()
{
    // sender() is null when the slot is called directly; the object name then maps the button back
    // to its tile.
    const Tile *tile = sender() ? tileNamed(sender()->objectName()) : nullptr;
    if (tile && tile->description)
        m_pHover[tile->group]->setText(Tr(tile->description));
}

void CNewtab::slot_tableave()
{
    // All three lines are cleared, since the page does not track which group was hovered.
    for (QLabel *hover : m_pHover)
        hover->setText(QString());
}

void CNewtab::slot_tabclick()
{
    const Tile *tile = sender() ? tileNamed(sender()->objectName()) : nullptr;
    // Hidden tiles are never connected, so in practice only tiles with a page kind can reach here.
    if (tile && tile->type != NO_PAGE)
        emit sig_TabOpen(static_cast<tab_type>(tile->type));
}
