/*
 * A line edit that filters the tree given to it by setTreeWidget. Typing, and Return, hide every
 * item whose column-0 text does not contain the line, while the button keeps only the items equal
 * to it. Both searches run the optional before-search callback first. They then set visibility for
 * the whole tree with showAll and reveal each match through showMatch, with its ancestors and its
 * whole subtree. Without a tree both do nothing. The button is created on the line's parent, and
 * resizeEvent keeps it over the line's right end.
 */
#include "widgets/CSearchEdit.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

CSearchEdit::CSearchEdit(QWidget *parent) : QLineEdit(parent), m_button(new QPushButton(parent))
{
    setStyleSheet(QStringLiteral("border-radius:11px;padding-left:10px;"));
    QString sheet = QStringLiteral(
        "QPushButton{border-width: 0;border-image: url(.*?/User/Search.png) 0 54 0 0;}"
        "QPushButton:hover{border-image: url(.*?/User/Search.png) 0 36 0 18;background-color: transparent;}"
        "QPushButton:pressed{border-image: url(.*?/User/Search.png) 0 18 0 36;background-color: transparent;}"
        "QPushButton:disabled{border-image: url(.*?/User/Search.png) 0 0 0 54;background-color: transparent;}");
    // The sheet names its picture under a placeholder directory, which is replaced here by the
    // program's resource directory.
    m_button->setStyleSheet(sheet.replace(QStringLiteral(".*?"), CAppContext::GetInstance()->m_strResourceDir));
    setPlaceholderText(CInitLanguage::GetInstance()->translate(QStringLiteral("MyCtrl.Input Search Criteria")));
    connect(m_button, &QPushButton::clicked, this, &CSearchEdit::button_click);
    connect(this, &QLineEdit::textChanged, this, &CSearchEdit::slo_lineSearchChange);
}

CSearchEdit::~CSearchEdit() = default;

void CSearchEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is a sibling, so its place is in parent coordinates: a line at x 100, width 200,
    // height 22 gets its 18-px button at x 278, 2 px below the line's top.
    m_button->setGeometry(x() + width() - height(), y() + 2, 18, 18);
    // The right margin keeps typed text from running under the button.
    setTextMargins(0, 0, m_button->width(), 0);
}

void CSearchEdit::keyPressEvent(QKeyEvent *event)
{
    // Return filters as typing does (the exact-name search stays on the button), and stays in the
    // line: it never reaches a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        slo_lineSearchChange(text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CSearchEdit::showAll(bool show)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setHidden(!show);
}

void CSearchEdit::showMatch(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    if (parent && !parent->isExpanded())
        parent->setExpanded(true);
    item->setHidden(false);
    for (QTreeWidgetItem *up = parent; up; up = up->parent()) {
        up->setHidden(false);
        up->setExpanded(true);
    }
    // Depth first, children from the last to the first.
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < item->childCount(); ++i)
        pending.append(item->child(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *child = pending.takeLast();
        child->setHidden(false);
        child->setExpanded(true);
        for (int i = 0; i < child->childCount(); ++i)
            pending.append(child->child(i));
    }
}

template <class Match>
void CSearchEdit::showMatches(Match match)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (match((*it)->text(0)))
            showMatch(*it);
    m_tree->expandAll();
}

void CSearchEdit::slo_lineSearchChange(const QString &)
{
    if (!m_tree)
        return;
    if (m_beforeSearch)
        m_beforeSearch();
    const QString wanted = text();
    m_tree->collapseAll();
    // With an empty line every item is shown; otherwise every item is hidden, and only the matches
    // below are shown again.
    showAll(wanted.isEmpty());
    // An empty line is contained in every text.
    if (wanted.isEmpty()) {
        m_tree->expandAll();
        return;
    }
    showMatches([&](const QString &itemText) { return itemText.contains(wanted, Qt::CaseSensitive); });
}

void CSearchEdit::button_click()
{
    // An empty line leaves the tree as it is here, where typing an empty line would show every
    // item.
    if (!m_tree || text().isEmpty())
        return;
    if (m_beforeSearch)
        m_beforeSearch();
    const QString wanted = text();
    showAll(false);
    showMatches([&](const QString &itemText) { return itemText == wanted; });
}
