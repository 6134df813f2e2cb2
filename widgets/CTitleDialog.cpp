#include "widgets/CTitleDialog.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "widgets/CDialogSeam.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

CTitleDialog::CTitleDialog(QWidget *parent, bool translucent) : QDialog(parent)
{
    const CAppContext *context = CAppContext::GetInstance();
    const QString sheet =
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/dialogsheet.qss"), context->m_strResourceDir);
    setObjectName(QStringLiteral("CTitleDialog"));
    setStyleSheet(sheet);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    m_dialogLayout = new QVBoxLayout(this);
    m_dialogLayout->setContentsMargins(0, 0, 0, 0);
    m_dialogLayout->setSpacing(0);
    m_dialogLayout->setAlignment(Qt::AlignTop);
    m_dialogLayout->addWidget(&m_titleBar);
    auto *background = new QFrame(this);
    background->setObjectName(QStringLiteral("background"));
    m_dialogLayout->addWidget(background);
    contentLayout = new QVBoxLayout(background);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    auto *barLayout = new QHBoxLayout(&m_titleBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    m_labTitle.setAlignment(Qt::AlignCenter);
    m_titleBar.setFixedHeight(27);
    m_titleBar.setObjectName(QStringLiteral("titlebar"));
    barLayout->setContentsMargins(10, 4, 4, 15);
    m_btnClose.setFixedSize(18, 18);
    m_btnClose.setObjectName(QStringLiteral("close"));
    barLayout->addWidget(&m_labTitle);
    m_labTitle.setObjectName(QStringLiteral("labtitle"));
    m_labTitle.setMinimumHeight(23);
    barLayout->addWidget(&m_btnClose);

    connect(&m_btnClose, &QToolButton::clicked, this, &CTitleDialog::slot_Closewindow);

    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
}

CTitleDialog::~CTitleDialog() = default;

void CTitleDialog::setTitle(const QString &text)
{
    m_labTitle.setText(text);
}

void CTitleDialog::setTitleLeft()
{
    m_labTitle.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CTitleDialog::setCloseVisible(bool visible)
{
    m_btnClose.setVisible(visible);
}

int CTitleDialog::exec()
{
    return CDialogSeam::exec(this);
}

void CTitleDialog::slot_Closewindow()
{
    close();
}

void CTitleDialog::slot_Close()
{
    close();
}

void CTitleDialog::mousePressEvent(QMouseEvent *event)
{
    m_drag.Press(this, event);
}

void CTitleDialog::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.Move(this, event);
}

void CTitleDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag.Release(event))
        QWidget::mouseReleaseEvent(event);
}

void CTitleDialog::closeEvent(QCloseEvent *)
{
    // Hide only: QDialog would reject() here, which ends exec() with finished() and rejected().
}

bool CTitleDialog::event(QEvent *event)
{
    // Before the first show every form is in place: the dialogs that hold a form pass Escape on.
    if (event->type() == QEvent::Polish)
        for (QDialog *form : findChildren<QDialog *>())
            if (!form->isWindow())
                form->installEventFilter(this);
    return QDialog::event(event);
}

bool CTitleDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *form = qobject_cast<QDialog *>(watched);
    if (form && form != this && !form->isWindow() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        // Not taken here: the key goes on up to this dialog, which decides what Escape does.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
