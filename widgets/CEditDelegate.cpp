/*
 * Draws each cell normally, then draws a 16 x 16 edit button at its right edge, styled from the
 * resource folder's Edit.png strip. editorEvent stores the latest mouse position, and what the
 * mouse did there, in members shared by all cells; paint reads them to choose the hover or pressed
 * look. A release on the button emits edit, and a release elsewhere in the cell emits click.
 */
#include "widgets/CEditDelegate.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolTip>

CEditDelegate::CEditDelegate(QObject *parent) : QStyledItemDelegate(parent), m_pButton(new QPushButton)
{
    QString sheet = QStringLiteral("QPushButton {border-width: 0;background-color: transparent;}"
                                   "QPushButton:hover {border-image: url(.*?/User/Edit.png) 0 54 0 0;}"
                                   "QPushButton:pressed {border-image: url(.*?/User/Edit.png) 0 18 0 36;}"
                                   "QPushButton::disabled{border-image: url(.*?/User/Edit.png) 0 0 0 54;}");
    // Each ".*?" placeholder in the sheet is replaced by the resource folder path.
    m_pButton->setStyleSheet(sheet.replace(QStringLiteral(".*?"), CAppContext::GetInstance()->m_strResourceDir));
}

CEditDelegate::~CEditDelegate() = default;

QRect CEditDelegate::ButtonRect(const QRect &cell) const
{
    // Example: a 100 x 30 cell at (0,0) puts the button at (84,7), 16 x 16.
    return QRect(cell.left() + cell.width() - m_nWidth, cell.top() + (cell.height() - m_nHeight) / 2, m_nWidth,
                 m_nHeight);
}

void CEditDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.state |= QStyle::State_Enabled;
    const bool onButton = button.rect.contains(m_mousePoint);
    // The hover look shows when the mouse moved inside the cell, when the row is selected, or when
    // the mouse moved over the button.
    if ((m_nType == 2 && option.rect.adjusted(1, 1, -1, -1).contains(m_mousePoint))
        || (option.state & QStyle::State_Selected) || (onButton && m_nType == 0))
        button.state |= QStyle::State_MouseOver;
    if (onButton && m_nType == 1)
        button.state |= QStyle::State_Sunken;
    m_pButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_pButton.data());
}

bool CEditDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                const QModelIndex &)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    m_nType = -1;
    m_nClick = -1;
    m_mousePoint = mouse->pos();
    const QRect cell = option.rect;
    // This is an inner rectangle, e.g. (2,2) and 95 x 25 for a 100 x 30 cell at (0,0). The button
    // test runs afterwards and overrides it, so a release on the button gives edit, not click.
    if (QRect(cell.left() + 2, cell.top() + 2, cell.width() - 5, cell.height() - 5).contains(m_mousePoint)) {
        if (type == QEvent::MouseButtonPress)
            m_nType = 3;
        else if (type == QEvent::MouseButtonRelease)
            m_nClick = 1;
        else
            m_nType = 2;
    }
    if (ButtonRect(cell).contains(m_mousePoint)) {
        if (type == QEvent::MouseButtonPress) {
            m_nType = 1;
        } else if (type == QEvent::MouseButtonRelease) {
            m_nClick = 2;
        } else {
            m_nType = 0;
            QToolTip::showText(mouse->globalPos(),
                               CInitLanguage::GetInstance()->translate(QStringLiteral("MyCtrl.Edit")));
        }
    }
    if (m_nClick == 1)
        emit click();
    else if (m_nClick == 2)
        emit edit();
    // Returning false lets the view handle every mouse event as well, so selection still works.
    return false;
}
