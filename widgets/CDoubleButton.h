#pragma once

#include <QPushButton>

// A push button that signals a double click (the task cards).
class CDoubleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CDoubleButton(QWidget *parent = nullptr);
    ~CDoubleButton() override;

signals:
    void doubleclick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
