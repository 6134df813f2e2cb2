#pragma once

#include <QLineEdit>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The search line above the program's trees. Typing shows the items whose text contains the line
// (case-sensitive) with their ancestors and subtrees, and so does Return in the line (which never
// reaches a dialog's default button); the button shows the items whose text equals it. The button
// is a sibling laid over the line's right end (owned by the common parent). GUI thread only.
class CSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CSearchEdit(QWidget *parent = nullptr);
    ~CSearchEdit() override;

    void setTreeWidget(QTreeWidget *tree) { m_tree = tree; }
    QTreeWidget *treeWidget() const { return m_tree; }
    // Run before each search: a tree that makes its items late makes them all first.
    void setBeforeSearch(std::function<void()> before) { m_beforeSearch = std::move(before); }
    QPushButton *searchButton() const { return m_button; }

public slots:
    void button_click();
    void slo_lineSearchChange(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows every item, or hides every item.
    void showAll(bool show);
    // Shows the items the test accepts, each with its ancestors and subtree, then expands all.
    template <class Match>
    void showMatches(Match match);
    static void showMatch(QTreeWidgetItem *item);

    QPushButton *m_button = nullptr;
    QTreeWidget *m_tree = nullptr;
    std::function<void()> m_beforeSearch;
};
