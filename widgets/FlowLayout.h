#pragma once

#include <QLayout>
#include <QList>
#include <QSize>
#include <QStyle>

// Lays its items out left to right in rows, starting a new row when the next item would pass the
// right edge; its height follows its width. Widgets added with addFixedWidget all get one fixed
// size (tiles), and two items can trade places (tiles reordered by dragging). GUI thread only.
class FlowLayout : public QLayout
{
public:
    // A negative margin keeps the style's margins; a negative spacing takes the surroundings'.
    explicit FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    // The size given to widgets added with addFixedWidget; invalid until set.
    void setFixedItemSize(const QSize &size) { m_itemSize = size; }
    QSize fixedItemSize() const { return m_itemSize; }
    // Adds the widget at the fixed item size (as minimum and maximum).
    void addFixedWidget(QWidget *widget);
    // Exchanges the items at two positions; nothing happens unless both are positions of items.
    void swapItems(int a, int b);

    // Both gaps, between items of a row and between rows.
    void setSpacing(int spacing);
    int horizontalSpacing() const;
    int verticalSpacing() const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return m_items.size(); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    // Places the items in rect (or only measures, testOnly); the height used.
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QSize m_itemSize;
    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};
