#include "widgets/CFileLineEdit.h"

#include "widgets/CDialogSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QToolButton>

CFileLineEdit::CFileLineEdit(QWidget *parent) : QLineEdit(parent), m_btnBrowse(new QToolButton(this))
{
    m_btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    m_btnBrowse->setCursor(Qt::ArrowCursor);
    m_btnBrowse->setText(QStringLiteral("..."));
    m_btnBrowse->setFocusPolicy(Qt::NoFocus);
    connect(m_btnBrowse, &QToolButton::clicked, this, &CFileLineEdit::slot_browse);
}

CFileLineEdit::~CFileLineEdit() = default;

void CFileLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int side = height();
    m_btnBrowse->setGeometry(width() - side, 0, side, side);
    setTextMargins(0, 0, side, 0);
}

void CFileLineEdit::slot_browse()
{
    if (m_nMode == FOLDER) {
        const QString folder = CDialogSeam::getExistingDirectory(this, text(), QDir::currentPath());
        if (!folder.isEmpty())
            setText(QDir::fromNativeSeparators(folder));
        return;
    }
    const bool wav = m_nMode == WAV_FILE;
    const QString file = CDialogSeam::getOpenFileName(
        this, wav ? QStringLiteral("Select a wav file") : QStringLiteral("Select a xml file"), text(),
        wav ? QStringLiteral("Wav File(*.wav)") : QStringLiteral("Xml File(*.xml)"));
    QFile chosen(file);
    if (!file.isEmpty() && chosen.open(QIODevice::ReadOnly))
        setText(QFileInfo(file).absoluteFilePath());
}
