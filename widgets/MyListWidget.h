#pragma once

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;

// A list of check boxes, one per text, each row standing for a value; the ticked rows' texts are
// written into a combo box's edit text as "A,B," and their values can be read back.
class MyListWidget : public QListWidget
{
    Q_OBJECT
public:
    MyListWidget(QWidget *parent, const QStringList &texts, const QList<QVariant> &values, QComboBox *combo);
    ~MyListWidget() override;

    // Appends the value of every ticked row to out; returns the number of rows.
    int selectedValues(QList<QVariant> &out) const;

private slots:
    void set_select_item(int state);

private:
    QPointer<QComboBox> m_combo; // may go before the list
    QList<bool> m_checked;
    QList<QVariant> m_values;
    QList<QCheckBox *> m_boxes;
    QStringList m_texts;
};
