#pragma once
// Whether a shown message box lets the operator read its whole text: the text's label is as large
// as its text needs (no word wider than it, no line below it), the label is seen whole or its
// scroll bars reach every part of it, the OK button is below it, and the box lies within the
// room of its screen.

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

// What keeps part of the text from the operator; empty when nothing does.
inline QString MessageBoxHidesText(const QDialog *box)
{
    const auto *label = box->findChild<QLabel *>(QStringLiteral("labtext"));
    const auto *ok = box->findChild<QPushButton *>(QStringLiteral("btnOk"));
    if (!label || !ok)
        return QStringLiteral("no text or no OK");
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height())
        return QStringLiteral("the text needs %1 px of height, its label has %2").arg(needed).arg(label->height());
    const QRect contents = label->contentsRect();
    const QRect used = label->fontMetrics().boundingRect(QRect(0, 0, contents.width(), 1 << 20),
                                                         Qt::AlignLeft | Qt::TextWordWrap, label->text());
    if (used.width() > contents.width() || used.height() > contents.height())
        return QStringLiteral("the text takes %1x%2 px, its label has %3x%4")
            .arg(used.width())
            .arg(used.height())
            .arg(contents.width())
            .arg(contents.height());

    // The part of the box that shows the label: a scroll area's view, whose bars must reach all
    // of the label, or the label itself.
    const QWidget *view = label;
    if (const auto *scroll = qobject_cast<const QScrollArea *>(label->parentWidget()->parentWidget())) {
        view = scroll->viewport();
        if (scroll->verticalScrollBar()->maximum() < label->height() - view->height()
            || scroll->horizontalScrollBar()->maximum() < label->width() - view->width())
            return QStringLiteral("the scroll bars do not reach the end of the text");
    }
    const QRect shown(view->mapTo(box, QPoint()), view->size());
    const QRect button(ok->mapTo(box, QPoint()), ok->size());
    if (!box->rect().contains(shown) || !box->rect().contains(button) || button.top() < shown.bottom())
        return QStringLiteral("text %1,%2 %3x%4 or OK %5,%6 outside the box %7x%8 or above the text's end")
            .arg(shown.x())
            .arg(shown.y())
            .arg(shown.width())
            .arg(shown.height())
            .arg(button.x())
            .arg(button.y())
            .arg(box->width())
            .arg(box->height());
    const QRect room = box->screen()->availableGeometry();
    if (!room.contains(box->frameGeometry()))
        return QStringLiteral("the box %1x%2 at %3,%4 is not within the screen's room %5x%6")
            .arg(box->frameGeometry().width())
            .arg(box->frameGeometry().height())
            .arg(box->frameGeometry().x())
            .arg(box->frameGeometry().y())
            .arg(room.width())
            .arg(room.height());
    return QString();
}
