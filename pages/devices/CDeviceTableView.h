#pragma once

#include <QPointer>
#include <QTableView>

class CCheckBoxHeaderView;
class CDeviceTableModel;

// A device table of the device list page as the operator sees it: the rows of its model, a
// check-all header that follows the rows' check marks when it has one. GUI thread only.
class CDeviceTableView : public QTableView
{
    Q_OBJECT
public:
    // The view shows `model` and owns it.
    explicit CDeviceTableView(CDeviceTableModel *model, QWidget *parent = nullptr);
    ~CDeviceTableView() override;

    CDeviceTableModel *deviceModel() const { return m_model; }
    int rowCount() const;
    int columnCount() const;
    // The text the cell shows.
    QString text(int row, int column) const;
    // The widget shown in the cell; null when it has none.
    QWidget *cellWidget(int row, int column) const;

    // Installs `header` as the horizontal header: a press on its box checks or unchecks every row,
    // and its box shows whether none, some or all rows are checked.
    void setCheckHeader(CCheckBoxHeaderView *header);

private:
    void SyncCheckHeader();

    CDeviceTableModel *m_model;
    QPointer<CCheckBoxHeaderView> m_pCheckHeader;
};
