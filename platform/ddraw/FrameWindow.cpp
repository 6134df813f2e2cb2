#include "platform/ddraw/FrameWindow.h"

#include <QEvent>
#include <QPainter>

#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindowTable.h"

FrameWindow::FrameWindow(QWidget *parent) : QWidget(parent), m_target(FrameWindowTable::Create())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_target->Attach(this);
}

FrameWindow::~FrameWindow()
{
    // Detach first: from here on no renderer posts to this widget.
    m_target->Attach(nullptr);
    FrameWindowTable::Remove(m_target->Handle());
}

intptr_t FrameWindow::Handle() const
{
    return m_target->Handle();
}

QImage FrameWindow::CurrentFrame() const
{
    return m_target->Frame();
}

void FrameWindow::ClearFrame()
{
    m_target->Clear();
}

FrameWindow *FrameWindow::FromObject(QObject *object)
{
    if (!object)
        return nullptr;
    if (auto *w = qobject_cast<FrameWindow *>(object))
        return w;
    return object->findChild<FrameWindow *>();
}

void FrameWindow::paintEvent(QPaintEvent *)
{
    // The target fills what its frame does not cover, so a full frame is copied once.
    QPainter painter(this);
    m_target->Paint(painter, rect());
}

void FrameWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PublishGeometry();
}

void FrameWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    PublishGeometry();
}

void FrameWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A moved top-level window moves this one without a move event of its own.
    QWidget *top = window();
    if (top != m_watchedTop) {
        if (m_watchedTop)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = top;
        top->installEventFilter(this);
    }
    PublishGeometry();
}

void FrameWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    PublishGeometry();
}

bool FrameWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedTop && (event->type() == QEvent::Move || event->type() == QEvent::WindowStateChange))
        PublishGeometry();
    return QWidget::eventFilter(watched, event);
}

void FrameWindow::PublishGeometry()
{
    // A minimised window keeps its visibility but shows nothing: drop its pictures.
    m_target->SetGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()), isVisible() && !window()->isMinimized());
}
