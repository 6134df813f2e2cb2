#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// One card of the record plan's channel board: a picture, the channel's name and a delete button.
class CChannelItem : public QWidget
{
    Q_OBJECT
public:
    explicit CChannelItem(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    QPushButton *DeleteButton() const { return m_btnDelete; }

    int m_nDevId = 0;
    int m_nChannel = 0;

signals:
    void sig_delete();

private:
    QLabel *m_label;
    QPushButton *m_btnDelete;
};
