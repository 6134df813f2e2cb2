#pragma once

#include <QLabel>

// A label that signals a double click (the task cards open their editor with it).
class CDoubleLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CDoubleLabel(QWidget *parent = nullptr);
    ~CDoubleLabel() override;

signals:
    void sig_openedit();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
