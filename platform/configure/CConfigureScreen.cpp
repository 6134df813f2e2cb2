/*
 * Builds the device configuration page: the device and channel-count labels, an editable table of
 * channel names, a fixed-size preview window and a row of actions (save names, preview toggle,
 * relogin, firmware path, upgrade, progress). Every device access goes through the get and set
 * callbacks kept by SetCallbacks. Until those are set, Get and Set return -1, so each action
 * reports failure. Refresh reads the login block for the channel count, then the names, and
 * SaveNames writes the table back in the same structure. Upgrade progress may come from any
 * thread: SetUpgradePos stores atomics and queues ShowUpgradePos onto the widget's thread.
 */
#include "platform/configure/CConfigureScreen.h"

#include "SDK/common/QuvoSdk.h"
#include "platform/configure/CConfigureTexts.h"
#include "platform/ddraw/FrameWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>
#include <memory>

namespace {
// The command numbers and block size that the program's callbacks expect.
enum { LOGIN_BLOCK = 48, CMD_LOGIN_BLOCK = 0, CMD_RELOGIN = -1, CMD_PREVIEW = 150, CMD_UPGRADE = 151 };

// Reads a native-order 32-bit value at a byte offset. memcpy avoids an unaligned access into the
// byte buffer. offset + 4 must stay within the block; offset 0 is the channel count.
int32_t blockInt(const unsigned char *block, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

// The width at which a line edit shows `text` whole: its frame, inner margins and text margins.
int LineEditWidthFor(const QLineEdit *edit, const QString &text)
{
    // The style options are built from the edit, so the style reports this edit's own metrics.
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    // A trial width of 1000 pixels: the contents rectangle is taken out of it, leaving both frame
    // sides together. For example, contents 994 wide gives a frame of 6.
    panel.rect = QRect(0, 0, 1000, edit->sizeHint().height());
    panel.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit);
    const int frame =
        panel.rect.width() - edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit).width();
    const QMargins margins = edit->textMargins();
    // Qt keeps 2 pixels on each side of the text inside the contents.
    return edit->fontMetrics().horizontalAdvance(text) + frame + margins.left() + margins.right() + 2 * 2;
}

QString Text(const char *key)
{
    // With no text in the language table, "Config.Save names" shows as "Save names".
    return CConfigureTexts::Text(QString::fromUtf8(key));
}
} // namespace

CConfigureScreen::CConfigureScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigureScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    auto *info = new QGridLayout;
    m_pDevice = new QLabel;
    m_pDevice->setObjectName(QStringLiteral("device"));
    m_pChannels = new QLabel;
    m_pChannels->setObjectName(QStringLiteral("channels"));
    info->addWidget(new QLabel(Text("Config.Device:")), 0, 0);
    info->addWidget(m_pDevice, 0, 1);
    info->addWidget(new QLabel(Text("Config.Channels:")), 1, 0);
    info->addWidget(m_pChannels, 1, 1);
    column->addLayout(info);

    auto *middle = new QHBoxLayout;
    // The table starts with no rows; Refresh makes one per channel.
    m_pNames = new QTableWidget(0, 2);
    m_pNames->setObjectName(QStringLiteral("channelNames"));
    m_pNames->setHorizontalHeaderLabels({Text("Config.Channel"), Text("Config.Name")});
    m_pNames->verticalHeader()->hide();
    m_pNames->horizontalHeader()->setStretchLastSection(true);
    middle->addWidget(m_pNames, 1);
    // The renderer draws into it by its handle, as into any video window of the program.
    m_pPreview = new FrameWindow;
    m_pPreview->setObjectName(QStringLiteral("preview"));
    // The renderer fills the window: at the streams' own shape (CIF) the picture is not distorted,
    // whatever the page's height.
    m_pPreview->setFixedSize(352, 288);
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(m_pPreview);
    previewColumn->addStretch(1);
    middle->addLayout(previewColumn);
    column->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(Text("Config.Save names"));
    save->setObjectName(QStringLiteral("saveNames"));
    m_pPreviewButton = new QPushButton(Text("Config.Preview"));
    m_pPreviewButton->setObjectName(QStringLiteral("previewButton"));
    // Being checkable lets toggled carry open or close to TogglePreview. Unchecking it in code
    // closes the preview too.
    m_pPreviewButton->setCheckable(true);
    auto *relogin = new QPushButton(Text("Config.Log in again"));
    relogin->setObjectName(QStringLiteral("relogin"));
    m_pFirmware = new QLineEdit;
    m_pFirmware->setObjectName(QStringLiteral("firmwareFile"));
    m_pFirmware->setPlaceholderText(Text("Config.Firmware file (empty: from the server)"));
    // Wide enough for its whole placeholder, which is its only label.
    m_pFirmware->setMinimumWidth(LineEditWidthFor(m_pFirmware, m_pFirmware->placeholderText()));
    auto *upgrade = new QPushButton(Text("Config.Upgrade"));
    upgrade->setObjectName(QStringLiteral("upgrade"));
    m_pProgress = new QProgressBar;
    m_pProgress->setObjectName(QStringLiteral("upgradeProgress"));
    for (QWidget *w :
         {static_cast<QWidget *>(save), static_cast<QWidget *>(m_pPreviewButton), static_cast<QWidget *>(relogin),
          static_cast<QWidget *>(m_pFirmware), static_cast<QWidget *>(upgrade), static_cast<QWidget *>(m_pProgress)})
        buttons->addWidget(w);
    column->addLayout(buttons);
    m_pStatus = new QLabel;
    m_pStatus->setObjectName(QStringLiteral("status"));
    column->addWidget(m_pStatus);

    connect(save, &QPushButton::clicked, this, &CConfigureScreen::SaveNames);
    connect(m_pPreviewButton, &QPushButton::toggled, this, &CConfigureScreen::TogglePreview);
    connect(relogin, &QPushButton::clicked, this, &CConfigureScreen::Relogin);
    connect(upgrade, &QPushButton::clicked, this, &CConfigureScreen::Upgrade);
}

CConfigureScreen::~CConfigureScreen() = default;

void CConfigureScreen::SetCallbacks(ConfigureGetCallback get, ConfigureSetCallback set, void *user)
{
    // Either callback may be null; the matching Get or Set then answers -1.
    m_get = get;
    m_set = set;
    m_user = user;
}

int CConfigureScreen::Get(int command, int channel, void *buffer)
{
    // The third and sixth arguments are always 0.
    return m_get ? m_get(command, channel, 0, buffer, m_user, 0) : -1;
}

int CConfigureScreen::Set(int command, int channel, void *buffer, intptr_t fifth)
{
    return m_set ? m_set(command, channel, buffer, m_user, fifth) : -1;
}

void CConfigureScreen::SetDevice(int, const QString &address)
{
    // The connect type is ignored; only the address is shown.
    m_pDevice->setText(address);
}

void CConfigureScreen::Refresh()
{
    // Closes the previous device's preview through the program before anything is read for the new
    // one.
    ClosePreview();
    // The device may have changed: the last picture belongs to the one before.
    m_pPreview->ClearFrame();
    // Zeroed, so that bytes a callback does not write read as 0.
    unsigned char login[LOGIN_BLOCK] = {};
    // Any nonzero answer is a failure: the count and the table are emptied.
    if (Get(CMD_LOGIN_BLOCK, 0, login) != 0) {
        m_pChannels->clear();
        m_pNames->setRowCount(0);
        m_pStatus->setText(Text("Config.The device cannot be read."));
        return;
    }
    // Clamped to the entries the name structure holds. A negative count gives 0 rows, and a count
    // above CHANNEL_NAME_COUNT gives CHANNEL_NAME_COUNT rows.
    const int channels = qBound(0, int(blockInt(login, 0)), int(CHANNEL_NAME_COUNT));
    m_pChannels->setText(QString::number(channels));
    // Zeroed, so that entries the callback leaves untouched have empty names.
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    std::memset(names.get(), 0, sizeof *names);
    // Channel -1 asks for the names of all channels in one structure.
    const bool read = Get(CFG_CHANNEL_NAME, -1, names.get()) == 0;
    m_pNames->setRowCount(channels);
    for (int row = 0; row < channels; ++row) {
        QString name;
        // Entries are matched by nChannel, not by position. Every entry is scanned and a later
        // match wins. Empty names are skipped, and after a failed read every name stays empty.
        for (const VG_CHANNELNAME_ENTRY &entry : names->entries)
            if (read && entry.szName[0] && entry.nChannel == row)
                name = QString::fromUtf8(entry.szName, int(strnlen(entry.szName, CHANNEL_NAME_LEN)));
        // The channel column is numbered from 1 and cannot be edited.
        auto *channel = new QTableWidgetItem(QString::number(row + 1));
        channel->setFlags(channel->flags() & ~Qt::ItemIsEditable);
        m_pNames->setItem(row, 0, channel);
        m_pNames->setItem(row, 1, new QTableWidgetItem(name));
    }
    m_pStatus->setText(read ? Text("Config.Read.") : Text("Config.The channel names cannot be read."));
}

void CConfigureScreen::SaveNames()
{
    // Entries past the table's rows stay all zero.
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    std::memset(names.get(), 0, sizeof *names);
    // Both bounds apply: the table's rows and the structure's entries.
    for (int row = 0; row < m_pNames->rowCount() && row < CHANNEL_NAME_COUNT; ++row) {
        names->entries[row].nChannel = row;
        // A row with no name item saves an empty name.
        const QByteArray name = m_pNames->item(row, 1) ? m_pNames->item(row, 1)->text().toUtf8() : QByteArray();
        // Cut at a character's start, leaving room for the terminating zero.
        int size = std::min(name.size(), int(CHANNEL_NAME_LEN) - 1);
        // While the byte at the cut is a UTF-8 continuation byte (10xxxxxx), the cut moves back,
        // so a multi-byte character is never split. For example, if the limit falls after the
        // first byte of a two-byte character, size drops by one and the whole character is left
        // out. A name that fits is copied whole.
        while (size > 0 && size < name.size() && (uchar(name[size]) & 0xC0) == 0x80)
            --size;
        // No terminator is written: the zeroed structure and size ≤ CHANNEL_NAME_LEN - 1 leave
        // one.
        std::memcpy(names->entries[row].szName, name.constData(), size_t(size));
    }
    // The fifth argument is the structure's size in bytes.
    const bool ok = Set(CFG_CHANNEL_NAME, -1, names.get(), intptr_t(sizeof *names)) == 0;
    m_pStatus->setText(ok ? Text("Config.Saved.") : Text("Config.The channel names cannot be saved."));
}

void CConfigureScreen::TogglePreview(bool open)
{
    // Opening passes the preview window and 1; closing passes null and 0.
    Set(CMD_PREVIEW, 0, open ? m_pPreview : nullptr, open ? 1 : 0);
}

void CConfigureScreen::ClosePreview()
{
    // setChecked(false) emits toggled, which sends the close command. When the preview is not
    // open, nothing is sent.
    if (m_pPreviewButton->isChecked())
        m_pPreviewButton->setChecked(false);
}

void CConfigureScreen::Relogin()
{
    Set(CMD_RELOGIN, 0, nullptr, 0);
}

void CConfigureScreen::Upgrade()
{
    // The pointer handed to the program points into this local array, so it stays valid only
    // during the Set call.
    const QByteArray file = m_pFirmware->text().toUtf8();
    m_pProgress->setValue(0);
    const int result = Set(CMD_UPGRADE, 0, nullptr, file.isEmpty() ? 0 : reinterpret_cast<intptr_t>(file.constData()));
    // Any non-negative answer counts as started, unlike the saves, which need exactly 0.
    m_pStatus->setText(result >= 0 ? Text("Config.Upgrade started.") : Text("Config.The upgrade cannot start."));
}

void CConfigureScreen::SetUpgradePos(int position, int total)
{
    // Stored in atomics on the caller's thread. The queued call then runs ShowUpgradePos on the
    // widget's thread, by slot name.
    m_upgradePos = position;
    m_upgradeTotal = total;
    QMetaObject::invokeMethod(this, "ShowUpgradePos", Qt::QueuedConnection);
}

void CConfigureScreen::ShowUpgradePos()
{
    const int total = m_upgradeTotal;
    // With no total, the range is 0 to 100, so the position reads as a percentage. For example,
    // total 0 and position 40 shows 40%.
    m_pProgress->setRange(0, total > 0 ? total : 100);
    m_pProgress->setValue(m_upgradePos);
}
