#pragma once

#include <QStyledItemDelegate>
#include <functional>

// The standard delegate of a view, except that an editor or index widget that `keep` takes is not
// destroyed when the view lets it go (as it does with every index widget on a model reset), so
// that its owner can show it again. GUI thread only.
class CKeepingItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `keep` answers true when it takes the widget; the others are destroyed as usual.
    CKeepingItemDelegate(std::function<bool(QWidget *)> keep, QObject *parent);

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

private:
    std::function<bool(QWidget *)> m_keep;
};
