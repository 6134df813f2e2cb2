#pragma once

#include <QList>
#include <QWidget>

class CVideoWndButton;
struct VideoWndSkin;

// The caption strip over the top of a window: the title on the left, the window's buttons on the
// right. Buttons show while the window is hovered or active, and always while they are on.
class CVideoTitleBar : public QWidget
{
    Q_OBJECT
public:
    CVideoTitleBar(const QList<int> &buttons, const VideoWndSkin *skin, QWidget *parent);

    static constexpr int kHeight = 20;

    void SetSkin(const VideoWndSkin *skin);
    void SetTitle(const QString &title);
    QString Title() const { return m_title; }
    // Also lays the buttons out again after a button changed its state.
    void SetButtonsShown(bool shown);
    // The exit button of the remote-control mode, shown while it is on.
    void SetRemoteShown(bool shown);
    CVideoWndButton *Button(int type) const;
    QList<CVideoWndButton *> Buttons() const { return m_buttons; }

signals:
    void sig_clicked(int type);
    void sig_remoteExit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Arrange();

    const VideoWndSkin *m_skin;
    QString m_title;
    QList<CVideoWndButton *> m_buttons;
    CVideoWndButton *m_remote;
    bool m_buttonsShown = false;
    bool m_remoteShown = false;
    int m_textRight = 0;
};
