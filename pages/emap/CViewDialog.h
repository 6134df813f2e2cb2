#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

class CPlayWndInfo;
class FrameWindow;
class QLabel;
class QMenu;

// The map's frameless preview pop-up. The video path draws on its native window, or hands an RGB
// buffer to slot_BufferChange; the pop-up keeps its own copy of that frame, as the renderer may
// free its buffer before the pop-up paints again.
class CViewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CViewDialog(QWidget *parent = nullptr);
    ~CViewDialog() override;

    void setPopupIndex(int index) { m_popupIndex = index; }
    int popupIndex() const { return m_popupIndex; }
    const QImage &frame() const { return m_frame; }
    // The surface the video path draws on through its handle.
    FrameWindow *videoSurface() const { return m_surface; }
    // The close menu; the caller runs and deletes it.
    QMenu *BuildMenu();
    // A line under the video saying why it does not play; empty: none.
    void setMessage(const QString &text);
    QString message() const;
    // Kept above the map it belongs to (CWindowOwner).
    void setVisible(bool visible) override;
    // Escape closes it as its menu does: the stream ends with it.
    void reject() override;

public slots:
    void slot_Closewindow();
    // `dwBuffer`: width × height RGB888 pixels, rows without gaps; 0 ends the frame.
    void slot_BufferChange(unsigned long dwBuffer, int nWidth, int nHeight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The e-map window record of this pop-up's index; null for an index without one.
    CPlayWndInfo *Record() const;

    bool m_dragging = false;
    QPoint m_windowAtPress;
    QPoint m_pressPos;
    int m_popupIndex = -1;
    QImage m_frame;
    FrameWindow *m_surface = nullptr;
    QLabel *m_message = nullptr;
};
