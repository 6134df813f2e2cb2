#pragma once

#include <QHeaderView>
#include <QList>
#include <QScopedPointer>

class QCheckBox;

// A horizontal header that draws a check box in one column to check or uncheck every row at
// once, and lets only the columns of sortableColumns sort. GUI thread only.
class CCheckBoxHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    // state values are those of Qt::CheckState: 0 none, 1 some, 2 all rows checked.
    CCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget *parent);
    ~CCheckBoxHeaderView() override;

    void setChecked(int state);
    // The box of a column of `rows` rows, `checked` of them checked: none, some or all (an empty
    // column unchecked).
    static Qt::CheckState StateOf(int checked, int rows);
    int checkState() const { return m_nState; }

    QList<int> sortableColumns;

signals:
    void sig_HeardCheck(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_nState = 0;
    int m_nCheckColumn;
    QScopedPointer<QCheckBox> m_pCheckBox; // paints the box only; has no parent
};
