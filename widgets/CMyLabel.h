#pragma once

#include <QString>
#include <QWidget>

// The painted caption of the main window's title strip (the clock).
class CMyLabel : public QWidget
{
    Q_OBJECT
public:
    explicit CMyLabel(QWidget *parent = nullptr);

    // Stores the caption and repaints at once.
    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
