/*
 * Builds one card of a tour plan: a layout picture that doubles as an edit button, a name label
 * with a hidden line edit for renaming in place, and edit and delete buttons whose clicks are
 * passed on as signals. A rename begins when the label emits sig_openedit and ends on
 * editingFinished, which writes the name into the task under the scheme lock and emits sig_save.
 * Reordering is a drag: the press position is recorded, a move past the drag distance starts a
 * move-only QDrag carrying the card mark, and a drop on another card emits sig_swap with the
 * addresses of both cards as numbers.
 */
#include "pages/liveview/CTaskItem.h"

#include "app/CAppContext.h"
#include "model/XMLTask.h"
#include "pages/liveview/CTasksWidget.h"
#include "widgets/CDoubleButton.h"
#include "widgets/CDoubleLabel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

CTaskItem::CTaskItem(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTaskItem"));
    resize(192, 121);
    // Without this the card receives no drag events, so no card could be dropped onto it.
    setAcceptDrops(true);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *border = new QFrame(this);
    border->setObjectName(QStringLiteral("border"));
    outer->addWidget(border);
    auto *inner = new QVBoxLayout(border);
    inner->setSpacing(3);
    inner->setContentsMargins(3, 3, 3, 3);
    m_picture = new CDoubleButton(border);
    m_picture->setObjectName(QStringLiteral("pushButton"));
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->addWidget(m_picture);
    auto *bar = new QWidget(border);
    bar->setObjectName(QStringLiteral("widget"));
    inner->addWidget(bar);
    auto *row = new QHBoxLayout(bar);
    row->setSpacing(6);
    const QMargins margins = row->contentsMargins();
    // Keeps the layout's default left and right margins and sets only the top and bottom ones.
    row->setContentsMargins(margins.left(), 3, margins.right(), 3);
    m_label = new CDoubleLabel(bar);
    m_label->setObjectName(QStringLiteral("label"));
    m_edit = new QLineEdit(bar);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    // The edit starts hidden, and its visibility is what tells slot_CloseEdit whether an edit is
    // open.
    m_edit->hide();
    m_btnEdit = new QPushButton(bar);
    m_btnEdit->setObjectName(QStringLiteral("btnEdit"));
    m_btnEdit->setFixedSize(21, 17);
    m_btnDelete = new QPushButton(bar);
    m_btnDelete->setObjectName(QStringLiteral("btndelete"));
    m_btnDelete->setFixedSize(18, 18);
    const QString pictures = CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/TourTask/");
    m_btnEdit->setIcon(QIcon(pictures + QStringLiteral("edit.png")));
    m_btnDelete->setIcon(QIcon(pictures + QStringLiteral("delete.png")));
    row->addWidget(m_label);
    row->addWidget(m_edit);
    row->addStretch();
    row->addWidget(m_btnEdit);
    row->addWidget(m_btnDelete);

    connect(m_label, &CDoubleLabel::sig_openedit, this, &CTaskItem::slot_OpenEdit);
    connect(m_edit, &QLineEdit::editingFinished, this, &CTaskItem::slot_CloseEdit);
    // A double click on the picture and the edit button both end in sig_btnEditclick, so the owner
    // handles them with one slot.
    connect(m_picture, &CDoubleButton::doubleclick, this, &CTaskItem::sig_btnEditclick);
    connect(m_btnEdit, &QPushButton::clicked, this, &CTaskItem::sig_btnEditclick);
    connect(m_btnDelete, &QPushButton::clicked, this, &CTaskItem::sig_btnDeleteclick);
}

CTaskItem::~CTaskItem() = default;

QString CTaskItem::PicturePath(int windowCount)
{
    // Only these counts have a picture; for example 9 gives the resource folder plus
    // "/TourTask/9.png", and 12 gives an empty path, so refreshView sets an empty border image.
    switch (windowCount) {
    case 1:
    case 4:
    case 6:
    case 8:
    case 9:
    case 16:
    case 25:
    case 36:
    case 64: return CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/TourTask/%1.png").arg(windowCount);
    default: return QString();
    }
}

void CTaskItem::setTask(XMLTask *task)
{
    m_task = task;
    refreshView();
}

void CTaskItem::refreshView()
{
    // Without a task, the label and picture keep whatever they last showed.
    if (!m_task)
        return;
    m_label->setText(QString::fromUtf8(m_task->GetName()));
    m_picture->setStyleSheet(QStringLiteral("border-image: url(%1)").arg(PicturePath(m_task->GetWindowCount())));
}

void CTaskItem::slot_OpenEdit()
{
    // Starts from the shown text, which matches the stored name once refreshView has run.
    m_edit->setText(m_label->text());
    m_label->hide();
    m_edit->show();
    m_edit->setFocus();
}

void CTaskItem::slot_CloseEdit()
{
    // Return and the loss of focus both finish an edit; only the first one counts.
    if (m_edit->isHidden())
        return;
    if (m_task) {
        // The lock is held only while SetName runs and is released at the end of this block.
        auto lock = CTasksWidget::LockScheme();
        m_task->SetName(m_edit->text().toUtf8().constData());
    }
    // The name as stored: a name too long for its field is cut there.
    m_label->setText(m_task ? QString::fromUtf8(m_task->GetName()) : m_edit->text());
    m_label->show();
    m_edit->hide();
    // Emitted even when there is no task or the name did not change.
    emit sig_save();
}

void CTaskItem::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Only a press of the left button alone records a position; other presses leave the previous
    // one.
    if (event->buttons() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void CTaskItem::mouseMoveEvent(QMouseEvent *event)
{
    // With a drag distance of 10, a press at (5,5) and a move to (12,9) gives 7 + 4 = 11 and
    // starts the drag.
    if ((event->buttons() & Qt::LeftButton)
        && (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
    QWidget::mouseMoveEvent(event);
}

void CTaskItem::startDrag()
{
    auto *mime = new QMimeData;
    mime->setText(QString::fromLatin1(DragMark()));
    auto *drag = new QDrag(this);
    // The card's own image follows the cursor during the drag.
    drag->setPixmap(grab(rect()));
    drag->setMimeData(mime);
    // exec runs until the drop or cancel; the card is not moved here, since the owner reorders
    // cards on sig_swap.
    drag->exec(Qt::MoveAction);
}

namespace {
bool IsCardDrag(const QDropEvent *event)
{
    // source() is null for a drag from another application, so both a card source and the matching
    // mark are required.
    return qobject_cast<CTaskItem *>(event->source())
        && event->mimeData()->text() == QLatin1String(CTaskItem::DragMark());
}
} // namespace

void CTaskItem::dragEnterEvent(QDragEnterEvent *event)
{
    if (IsCardDrag(event)) {
        // Move is the only action startDrag offers, so it is the one accepted.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CTaskItem::dragMoveEvent(QDragMoveEvent *event)
{
    // Repeats the check on every move so that the cursor shows the drop as allowed over the whole
    // card.
    if (IsCardDrag(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CTaskItem::dropEvent(QDropEvent *event)
{
    auto *source = qobject_cast<CTaskItem *>(event->source());
    // A card dropped on itself emits nothing; the owner finds both cards in its list by these
    // numbers.
    if (IsCardDrag(event) && source != this)
        emit sig_swap(reinterpret_cast<long long>(source), reinterpret_cast<long long>(this));
}
