#pragma once

#include <QComboBox>

// A combo box whose items are check items: each keeps its state as a bool in its user data and shows
// the ticked or unticked picture as its icon. A press on the icon column ticks or unticks the item
// instead of opening or closing the list, so several items can be ticked in one opening.
class CMultiComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CMultiComboBox(QWidget *parent = nullptr);
    ~CMultiComboBox() override;

    void addCheckItem(const QString &text, bool checked);
    void toggleItem(int index);

    void hidePopup() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool onIcon(int x) const;
};
