#pragma once

#include <QLayout>
#include <QList>
#include <QSize>
#include <QStyle>

// Lays its items out left to right and wraps them into rows when the width runs out.
class FlowLayout : public QLayout
{
public:
    // -1 spacing takes the parent's style spacing.
    explicit FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    // Sets every widget added through addFixedWidget to this size.
    void setFixedItemSize(const QSize &size) { m_fixedSize = size; }
    void addFixedWidget(QWidget *widget);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    int spacing(int own, QStyle::PixelMetric metric) const;

    QList<QLayoutItem *> m_items;
    QSize m_fixedSize;
    int m_hSpace;
    int m_vSpace;
};
