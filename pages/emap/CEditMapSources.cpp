#include "pages/emap/CEditMapSources.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "pages/emap/CMapStore.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CInformation.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

} // namespace

CEditMapSources::CEditMapSources(QWidget *parent) : CTitleDialog(parent, true)
{
    setTitle(Tr("Emap.Add Picture"));
    auto *form = new QWidget(this);
    form->resize(399, 237);
    auto *grid = new QGridLayout(form);
    m_filepath = new QLineEdit(form);
    m_filepath->setObjectName(QStringLiteral("filepath"));
    m_filepath->setEnabled(false);
    m_filepath->setMinimumHeight(23);
    auto *browse = new QPushButton(Tr("Emap.Browse"), form);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setFixedSize(75, 23);
    m_mapName = new QLineEdit(form);
    m_mapName->setObjectName(QStringLiteral("mapName"));
    m_mapName->setMinimumHeight(23);
    m_description = new QTextEdit(form);
    m_description->setObjectName(QStringLiteral("description"));
    auto *ok = new QPushButton(Tr("Emap.OK"), form);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setFixedSize(75, 23);
    auto *cancel = new QPushButton(Tr("Emap.Cancel"), form);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFixedSize(75, 23);
    for (QWidget *edit :
         {static_cast<QWidget *>(m_filepath), static_cast<QWidget *>(m_mapName), static_cast<QWidget *>(m_description)})
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(new QLabel(Tr("Emap.Picture Path:"), form), 0, 0);
    grid->addWidget(m_filepath, 0, 1, 1, 2);
    grid->addWidget(browse, 0, 3);
    grid->addWidget(new QLabel(Tr("Emap.Picture Name:"), form), 1, 0);
    grid->addWidget(m_mapName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(Tr("Emap.Picture Discribe:"), form), 2, 0, Qt::AlignTop);
    grid->addWidget(m_description, 2, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->addWidget(ok, 3, 2);
    grid->addWidget(cancel, 3, 3);
    contentLayout->addWidget(form);
    // Return adds the picture; Browse, first in the tab order, opens a file dialog.
    setDefaultButton(ok);
    connect(ok, &QPushButton::clicked, this, &CEditMapSources::on_ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &CEditMapSources::on_cancel_clicked);
    connect(browse, &QPushButton::clicked, this, &CEditMapSources::on_browse_clicked);
}

void CEditMapSources::setPicturePath(const QString &path)
{
    const QUrl url(path);
    m_filepath->setText(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : path);
}

void CEditMapSources::on_browse_clicked()
{
    setPicturePath(CDialogSeam::getOpenFileName(this, Tr("Browse"), QDir::currentPath(),
                                                QStringLiteral("Images (*.png *.xpm *.jpg *.bmp)")));
}

void CEditMapSources::on_ok_clicked()
{
    m_picturePath = m_filepath->text();
    m_pictureName = m_mapName->text();
    m_pictureDesc = m_description->toPlainText();
    const char *missing = m_picturePath.isEmpty() ? "Emap.The path of picture is empty!"
        : m_pictureName.isEmpty()                 ? "Emap.The name of picture is empty!"
                                                  : nullptr;
    if (missing) {
        CInformation box;
        box.setText(Tr(missing));
        box.exec();
        return;
    }
    m_picturePath = CMapStore::CopyPicture(CAppContext::GetInstance()->m_strDataDir, m_picturePath);
    accept();
}

void CEditMapSources::on_cancel_clicked()
{
    reject();
}
