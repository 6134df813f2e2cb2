#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <vector>

struct DEVICE_INFO;

// One device table of the device list page: a few fields a row, the texts made when a view asks
// for them, so a table of thousands of devices holds no item per cell. Column 0 numbers the rows
// from the top and, in a checkable table, holds the row's check box. GUI thread only.
class CDeviceTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { COL_NO, COL_NAME, COL_ADDRESS, COL_MODEL, COL_TYPE, COL_PORT, COL_MAC, COL_GROUP, COL_STATE };
    // Above Qt's own roles: the device's id (name column) or group's id (group column), and the flags
    // of the row's buttons (state column).
    enum { ROLE_ID = Qt::UserRole, ROLE_BUTTONS = Qt::UserRole + 1 };

    struct Row
    {
        qint64 id = 0;
        int groupId = 0;
        QString name;
        QString address;
        QString mac;
        QString groupName;
        const char *stateKey = "";
        uint port = 0;
        int fac = 0;
        int type = 0;
        int buttons = 0;
        bool online = false;
        bool checked = false;
    };
    // The row of a device, its state and buttons left for the caller.
    static Row RowOf(const DEVICE_INFO &device, const QString &groupName);

    // `headers` are the translated column titles; the columns after COL_STATE have no texts.
    CDeviceTableModel(const QStringList &headers, bool checkable, QObject *parent = nullptr);
    ~CDeviceTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stable, by the column's text (addresses by their numbers), as the view's header asks.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Every row replaced at once: one reset, no row checked.
    void Reset(std::vector<Row> rows);
    void Append(Row row);
    void Remove(int row);
    // Removes the rows of those ids, each run of neighbouring rows at once, from the bottom up.
    void RemoveIds(const QSet<qint64> &ids);
    const Row &At(int row) const { return m_rows[size_t(row)]; }
    qint64 Id(int row) const { return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : 0; }
    // The row's texts and fields anew; its check mark stays.
    void Update(int row, Row fields);
    void SetState(int row, const char *key, bool online);
    void SetButtons(int row, int flags);

    bool IsChecked(int row) const { return m_rows[size_t(row)].checked; }
    // None, some or all rows checked; an empty table unchecked.
    Qt::CheckState CheckState() const;
    // One change for the whole column rather than one a row.
    void SetAllChecked(bool checked);

private:
    void RowChanged(int row, int firstColumn, int lastColumn, const QVector<int> &roles);
    QString Text(const Row &row, int rowNumber, int column) const;
    QString ModelText(int fac) const;
    const QPixmap &StateIcon(bool online) const;

    QStringList m_headers;
    bool m_checkable;
    std::vector<Row> m_rows;
    int m_checked = 0;
    mutable QHash<int, QString> m_modelTexts; // by adapter, read once
    mutable QString m_stateStrip;
    mutable QPixmap m_stateIcons[2];
};
