#pragma once

#include <QToolButton>

// A tool button that reports its press and release with an id (the pads of the PTZ panel) and
// shows its text bold while pressed or marked.
class CPushButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget *parent = nullptr);
    ~CPushButton() override;

    // Stores the id the press and release signals carry, and enables them.
    void setId(int id);
    int id() const { return m_nId; }
    bool hasId() const { return m_bIdSet; }
    bool isHovered() const { return m_bHovered; }
    // Marks the button through its own slot (bold text; the check state of a checkable button).
    void emitChecked(bool bcheck);

public slots:
    void setChecked(bool bcheck);

signals:
    void sig_btnClick(int id, int stop);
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
