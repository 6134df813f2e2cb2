#pragma once

#include <QTabBar>

class QLabel;
class QTabWidget;

// The tab bar of the main and the detached windows: 100-pixel tabs, as many as the window says are
// visible; a tab released above or below the bar is torn off (the window moves its page away),
// with a thumbnail of the page following the cursor meanwhile. In skin style 2 each page title
// becomes a 100 x 64 picture tab.
class CTearOffTabBar : public QTabBar
{
    Q_OBJECT
public:
    // previewSheet: the thumbnail window's style sheet.
    CTearOffTabBar(QWidget *parent, const QString &previewSheet);
    ~CTearOffTabBar() override;

    void SetShownCount(int n);
    int ShownCount() const { return m_nShown; }
    QSize sizeHint() const override;
    // The thumbnail window, shown only while a tab is being torn off.
    QWidget *PreviewWindow() const { return m_pPreview; }
    // Skin style 2: titles become picture tabs (the title moves into the tab's data). Runs before
    // every paint.
    void ConvertPictureTabs();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // A tab was released outside the bar; the window moves its page away before this returns.
    virtual void TornOff(int index, const QPoint &globalPos) = 0;
    // The bar has no tab left after a release.
    virtual void Emptied() = 0;

private:
    QTabWidget *tabWidget() const;
    bool outsideBand(const QPoint &pos) const { return pos.y() < 0 || pos.y() > height(); }

    bool m_bPressed = false;
    QWidget *m_pPreview = nullptr; // top level, no parent: deleted by the bar
    QLabel *m_pPreviewLabel = nullptr;
    int m_nShown = 0;
};
