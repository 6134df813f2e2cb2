#pragma once

#include <QToolButton>

// A tool button that reports press and release with its id, its text bold while pressed or
// checked (the buttons of the PTZ direction pad).
class CPushButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget *parent = nullptr);
    ~CPushButton() override;

    // Press and release are signalled only once an id is set.
    void setId(int id);
    void emitChecked(bool bcheck);
    bool isHovered() const { return m_bHovered; }

public slots:
    void setChecked(bool bcheck);

signals:
    // id, then 0 on press or 1 on release.
    void sig_btnClick(int id, int action);
    void sig_btnChecked(bool bcheck);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setBold(bool bold);

    bool m_bHovered = false;
    bool m_bIdSet = false;
    int m_nId = 0;
};
