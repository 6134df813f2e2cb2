/*
 * Fills a list with one check box per text, kept in four row-indexed lists for tick state, value,
 * box and text. Each tick change finds its row by the sending box and rewrites the combo's edit
 * text from every ticked row in row order.
 */
#include "widgets/MyListWidget.h"

#include <QCheckBox>
#include <QComboBox>

MyListWidget::MyListWidget(QWidget *parent, const QStringList &texts, const QList<QVariant> &values, QComboBox *combo)
    : QListWidget(parent), m_combo(combo)
{
    setViewMode(QListView::ListMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < texts.size(); ++i) {
        // Rows beyond the given values stand for no value.
        const QVariant value = values.value(i);
        m_checked << false;
        m_values << value;
        auto *item = new QListWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The row's value is also kept on the item under Qt::UserRole + 1.
        item->setData(Qt::UserRole + 1, value);
        addItem(item);
        auto *box = new QCheckBox(texts.at(i));
        setItemWidget(item, box);
        m_boxes << box;
        m_texts << texts.at(i);
        connect(box, &QCheckBox::stateChanged, this, &MyListWidget::set_select_item);
    }
}

MyListWidget::~MyListWidget() = default;

int MyListWidget::selectedValues(QList<QVariant> &out) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_checked.at(i))
            out << m_values.at(i);
    // Values come in row order, and out is not cleared first.
    return count();
}

void MyListWidget::set_select_item(int state)
{
    // -1 when the sender is not one of the list's boxes.
    const int row = m_boxes.indexOf(qobject_cast<QCheckBox *>(sender()));
    if (row < 0)
        return;
    m_checked[row] = state == Qt::Checked;
    QString text;
    // Rebuilt from all rows, so the text follows row order, not tick order: ticking B then A gives
    // "A,B,", and no ticks give an empty text.
    for (int i = 0; i < m_texts.size(); ++i)
        if (m_checked.at(i))
            text += m_texts.at(i) + QLatin1Char(',');
    // The QPointer is null once the combo is deleted.
    if (m_combo)
        m_combo->setEditText(text);
}
