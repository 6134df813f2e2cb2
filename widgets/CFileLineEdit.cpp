#include "widgets/CFileLineEdit.h"

#include "app/CAppContext.h"
#include "widgets/CDialogSeam.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

CFileLineEdit::CFileLineEdit(QWidget *parent) : QLineEdit(parent), m_button(new QPushButton(parent))
{
    m_button->setObjectName(QStringLiteral("btnBrowse"));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setStyleSheet(QStringLiteral("border-image: url(") + CAppContext::GetInstance()->m_strResourceDir
                            + QStringLiteral("/Dialog/file.png);border: 0px solid;padding:0px"));
    setFocusPolicy(Qt::NoFocus);
    connect(m_button.data(), &QPushButton::clicked, this, &CFileLineEdit::button_click);
}

// The button is not the field's child: it goes with the field.
CFileLineEdit::~CFileLineEdit()
{
    delete m_button.data();
}

void CFileLineEdit::placeButton()
{
    if (!m_button)
        return;
    const QRect field = geometry();
    m_button->setGeometry(field.x() + field.width() - field.height(), field.y() + 1, field.height() - 1,
                          field.height() - 2);
    m_button->raise();
    setTextMargins(0, 0, m_button->width(), 0);
}

void CFileLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

// A layout may move the field without resizing it.
void CFileLineEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeButton();
}

void CFileLineEdit::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    if (m_button && parentWidget() && m_button->parentWidget() == parentWidget())
        m_button->show();
    placeButton();
}

void CFileLineEdit::hideEvent(QHideEvent *event)
{
    QLineEdit::hideEvent(event);
    // Hidden itself rather than with its parent: the button goes too.
    if (m_button && parentWidget() && !isVisibleTo(parentWidget()))
        m_button->hide();
}

// Fields made before their form (and put into a layout later) take their button along.
void CFileLineEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (m_button && event->type() == QEvent::ParentChange && m_button->parentWidget() != parentWidget()) {
        m_button->setParent(parentWidget());
        placeButton();
    }
    if (m_button && event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
}

void CFileLineEdit::button_click()
{
    QString file;
    if (fileType == WAV_FILE)
        file = CDialogSeam::getOpenFileName(this, QStringLiteral("Select a wav file"), text(),
                                            QStringLiteral("Wav File(*.wav)"));
    else if (fileType == XML_FILE)
        file = CDialogSeam::getOpenFileName(this, QStringLiteral("Select a xml file"), text(),
                                            QStringLiteral("Xml File(*.xml)"));
    else if (openBinFile)
        file = CDialogSeam::getOpenFileName(this, QString(), text(), QStringLiteral("*.bin;;*.*"));
    else {
        // On this platform a backslash is a character of a folder's name, not a separator.
        const QString folder = CDialogSeam::getExistingDirectory(this, text(), QDir::currentPath());
        if (!folder.isEmpty())
            setText(QDir::fromNativeSeparators(folder));
        return;
    }
    QFile chosen(file);
    if (!file.isEmpty() && chosen.open(QIODevice::ReadOnly))
        setText(QFileInfo(file).absolutePath() + QLatin1Char('/') + QFileInfo(file).fileName());
}
