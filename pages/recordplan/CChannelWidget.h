#pragma once

#include <QList>
#include <QWidget>

class CChannelItem;
class FlowLayout;

// The channels the external record program records, as a board of cards in rows that follow its
// width (its height follows from that; the page shows it in a scroll area): loaded from
// "backup.xml" through the data center's model, added by drop or double click from the tree of
// logged-in devices, removed by a card's delete button, written back by SaveChannels. GUI thread only.
class CChannelWidget : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        int DevID;
        int ChannelNo;
        int channeltype; // 2 video channel, 3 alarm input
    };

    explicit CChannelWidget(QWidget *parent = nullptr);

    void LoadChannels();
    // Writes the list into the model and its file; false when the file could not be written.
    bool SaveChannels();
    void AddChannel(int deviceId, int channel);
    bool bExitChannel(int deviceId, int channel) const;
    // A deleted device's cards go (the model loses them with the device's other references).
    void RemoveDevice(long deviceId);

    const QList<Entry> &Channels() const { return m_channels; }
    const QList<CChannelItem *> &Items() const { return m_items; }

signals:
    void sig_save();

public slots:
    void slot_Delete();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool addCard(int deviceId, int channel, int type);

    FlowLayout *m_layout;
    QList<CChannelItem *> m_items;
    QList<Entry> m_channels;
};
