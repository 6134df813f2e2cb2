#include "widgets/CTitleDialog.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CWindowOwner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
bool isReturn(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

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

void CTitleDialog::setDefaultButton(QPushButton *button)
{
    m_defaultButton = button;
    keepDefaultButton();
}

int CTitleDialog::exec()
{
    return CDialogSeam::exec(this);
}

void CTitleDialog::setVisible(bool visible)
{
    if (!CWindowOwner::Prepare(this, visible))
        return;
    QDialog::setVisible(visible);
    // Qt has just chosen a default for this window, beside the one of the form.
    if (visible && m_formDialog)
        keepDefaultButton();
}

QPushButton *CTitleDialog::defaultButton() const
{
    if (m_defaultButton)
        return m_defaultButton;
    // As QDialog chooses when it is shown, but among the buttons shown now: a form of steps shows
    // the buttons of its step.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        auto *button = qobject_cast<QPushButton *>(w);
        if (button && button->window() == this && button->isVisible() && button->autoDefault()
            && button->focusPolicy() != Qt::NoFocus)
            return button;
    }
    return nullptr;
}

void CTitleDialog::keepDefaultButton()
{
    auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    if (focused && focused->window() == this && focused->autoDefault())
        return;
    QPushButton *chosen = defaultButton();
    for (QPushButton *button : findChildren<QPushButton *>())
        if (button != chosen && button->window() == this)
            button->setDefault(false);
    if (chosen)
        chosen->setDefault(true);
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
            if (!form->isWindow()) {
                form->installEventFilter(this);
                m_formDialog = true;
            }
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
    if (form && form != this && !form->isWindow() && isReturn(event)) {
        // A row's Return is the table's (it activates the row), never the dialog's.
        if (qobject_cast<QAbstractItemView *>(QApplication::focusWidget()))
            return true;
        // The form's QDialog presses its default button next.
        keepDefaultButton();
    }
    return QDialog::eventFilter(watched, event);
}
