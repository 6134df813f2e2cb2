/*
 * Runs the add-picture dialog: it lays out the form, checks a browsed file with
 * CMapStore::CheckPicture, and on OK hands the path to CMapPictureCopy, whose progressed signal
 * drives the bar and whose finished signal reaches copied(). The dialog is accepted only when that
 * result shows the picture taken and the copy whole; any other result is told to the operator and
 * leaves the dialog open. showCopying disables OK and Browse while a copy runs, so only one copy
 * is started at a time. Cancel and the destructor both stop a copy still running.
 */
#include "pages/emap/CEditMapSources.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "pages/emap/CMapPictureCopy.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CInformation.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

CEditMapSources::CEditMapSources(QWidget *parent) : CTitleDialog(parent, true), m_copy(new CMapPictureCopy(this))
{
    setTitle(Tr("Emap.Add Picture"));
    auto *form = new QWidget(this);
    form->resize(399, 237);
    auto *grid = new QGridLayout(form);
    m_filepath = new QLineEdit(form);
    m_filepath->setObjectName(QStringLiteral("filepath"));
    // Disabled, so the path is never typed: it comes only from Browse or from setPicturePath.
    m_filepath->setEnabled(false);
    m_filepath->setMinimumHeight(23);
    m_browse = new QPushButton(Tr("Emap.Browse"), form);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setFixedSize(75, 23);
    m_mapName = new QLineEdit(form);
    m_mapName->setObjectName(QStringLiteral("mapName"));
    m_mapName->setMinimumHeight(23);
    m_description = new QTextEdit(form);
    m_description->setObjectName(QStringLiteral("description"));
    m_ok = new QPushButton(Tr("Emap.OK"), form);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setFixedSize(75, 23);
    m_progress = new QProgressBar(form);
    m_progress->setObjectName(QStringLiteral("copyProgress"));
    m_progress->setFixedHeight(23);
    m_progress->hide();
    auto *cancel = new QPushButton(Tr("Emap.Cancel"), form);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFixedSize(75, 23);
    // No context menu on the three edits.
    for (QWidget *edit :
         {static_cast<QWidget *>(m_filepath), static_cast<QWidget *>(m_mapName), static_cast<QWidget *>(m_description)})
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(new QLabel(Tr("Emap.Picture Path:"), form), 0, 0);
    grid->addWidget(m_filepath, 0, 1, 1, 2);
    grid->addWidget(m_browse, 0, 3);
    grid->addWidget(new QLabel(Tr("Emap.Picture Name:"), form), 1, 0);
    grid->addWidget(m_mapName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(Tr("Emap.Picture Discribe:"), form), 2, 0, Qt::AlignTop);
    grid->addWidget(m_description, 2, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    // The progress bar shares the last row with OK and Cancel, spanning the first two columns, and
    // stays hidden until a copy starts.
    grid->addWidget(m_progress, 3, 0, 1, 2);
    grid->addWidget(m_ok, 3, 2);
    grid->addWidget(cancel, 3, 3);
    contentLayout->addWidget(form);
    // Return adds the picture; Browse, first in the tab order, opens a file dialog.
    setDefaultButton(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &CEditMapSources::on_ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &CEditMapSources::on_cancel_clicked);
    connect(m_browse, &QPushButton::clicked, this, &CEditMapSources::on_browse_clicked);
    connect(m_copy, &CMapPictureCopy::progressed, this,
            [this](qint64 done, qint64 whole) { m_progress->setValue(whole > 0 ? int(done * 100 / whole) : 100); });
    connect(m_copy, &CMapPictureCopy::finished, this, &CEditMapSources::copied);
}

CEditMapSources::~CEditMapSources()
{
    // A copy still running is stopped when the dialog goes.
    m_copy->Cancel();
}

bool CEditMapSources::copying() const
{
    return m_copy->Running();
}

QString CEditMapSources::RefusalText(CMapStore::PictureCheck check)
{
    // PICTURE_TAKEN has nothing to tell, so its text is empty, as is the fall-through below for a
    // value outside the enum.
    switch (check) {
    case CMapStore::PICTURE_TAKEN: return QString();
    case CMapStore::PICTURE_MISSING: return Tr("Emap.The picture file cannot be read.");
    case CMapStore::PICTURE_NOT_A_FILE:
        return Tr("Emap.Only a file can be added: this is a folder, a device or a pipe.");
    case CMapStore::PICTURE_TOO_LARGE:
        // Bytes shifted right by 20 give whole MiB, rounded down; e.g. a bound of 67108864 bytes
        // reads as 64.
        return Tr("Emap.The picture file is larger than %1 MiB.").arg(CMapStore::MAX_PICTURE_BYTES >> 20);
    case CMapStore::PICTURE_UNKNOWN_KIND: return Tr("Emap.Only PNG, JPEG, BMP and XPM pictures can be added.");
    case CMapStore::PICTURE_NOT_ITS_KIND: return Tr("Emap.The file holds no picture of the kind its name gives.");
    case CMapStore::PICTURE_TOO_MANY_PIXELS:
        // The side of a square holding the pixel bound; e.g. a bound of 100000000 pixels reads as
        // 10000 x 10000.
        return Tr("Emap.The picture has more than %1 x %1 pixels.")
            .arg(qRound(std::sqrt(double(CMapStore::MAX_PICTURE_PIXELS))));
    case CMapStore::PICTURE_READ_WHOLE:
        // Integer division gives whole millions, rounded down.
        return Tr("Emap.Over %1 million pixels, only a BMP, a non-interlaced PNG or a baseline JPEG is taken.")
            .arg(CMapStore::VIEW_PIXELS / 1000000);
    }
    return QString();
}

void CEditMapSources::tell(const QString &text)
{
    // Modal: the caller waits until the operator closes the box.
    CInformation box;
    box.setText(text);
    box.exec();
}

void CEditMapSources::setPicturePath(const QString &path)
{
    // A "file:" URL becomes a local path with native separators; any other text, a plain path
    // included, is shown as given.
    const QUrl url(path);
    m_filepath->setText(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : path);
}

void CEditMapSources::on_browse_clicked()
{
    const QString path = CDialogSeam::getOpenFileName(this, Tr("Browse"), QDir::currentPath(),
                                                      QStringLiteral("Images (*.png *.xpm *.jpg *.bmp)"));
    // A typed name passes the filter, and a pipe would block the window: the file is looked at
    // (a pipe, a device or a folder is not opened), not taken when the map would not show it.
    const CMapStore::PictureCheck check = path.isEmpty() ? CMapStore::PICTURE_TAKEN : CMapStore::CheckPicture(path);
    // A refused file clears the field, so a later OK reports the empty path.
    setPicturePath(check == CMapStore::PICTURE_TAKEN ? path : QString());
    if (check != CMapStore::PICTURE_TAKEN)
        tell(RefusalText(check));
}

void CEditMapSources::on_ok_clicked()
{
    // The texts are read into the public members first, where the caller finds them after accept.
    m_picturePath = m_filepath->text();
    m_pictureName = m_mapName->text();
    m_pictureDesc = m_description->toPlainText();
    // The path is checked before the name, so only the first empty field is reported.
    const char *missing = m_picturePath.isEmpty() ? "Emap.The path of picture is empty!"
        : m_pictureName.isEmpty()                 ? "Emap.The name of picture is empty!"
                                                  : nullptr;
    if (missing) {
        tell(Tr(missing));
        return;
    }
    // A second OK during a copy is ignored; the button is also disabled then.
    if (copying())
        return;
    showCopying(true);
    // The picture is copied into the application's data folder; the result comes back in copied().
    m_copy->Start(CAppContext::GetInstance()->m_strDataDir, m_picturePath);
}

void CEditMapSources::copied(const CMapStore::Copied &copied)
{
    showCopying(false);
    // A refused picture is told before any copy error.
    if (copied.check != CMapStore::PICTURE_TAKEN) {
        tell(RefusalText(copied.check));
        return;
    }
    if (!copied.copied) {
        tell(Tr("Emap.The picture could not be copied into the map folder: %1").arg(copied.error));
        return;
    }
    // The caller reads the name the copy was given in the map folder, not the path that was
    // chosen.
    m_picturePath = copied.name;
    accept();
}

void CEditMapSources::showCopying(bool copying)
{
    // The bar restarts at zero both when a copy starts and when it ends.
    m_progress->setValue(0);
    m_progress->setVisible(copying);
    m_ok->setEnabled(!copying);
    m_browse->setEnabled(!copying);
}

void CEditMapSources::on_cancel_clicked()
{
    // The copy is stopped before the dialog is rejected, so nothing keeps running after Cancel.
    m_copy->Cancel();
    showCopying(false);
    reject();
}
