#pragma once

#include <QPushButton>
#include <QString>

// A push button whose icon is one frame of a strip of four: 0 at rest on skin 1, 1 hovered,
// 2 pressed, 3 at rest on the other skins.
class CIconButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CIconButton(QWidget *parent = nullptr);
    ~CIconButton() override;

    void setImage(QString path);
    // The frame shown now; -1 before an image is set.
    int frame() const { return m_nFrame; }

public slots:
    void btnclick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool canShow() const { return m_bHasImage && isEnabled(); }
    void showFrame(int frame);

    QString m_strImage;
    bool m_bHovered = false;
    bool m_bHasImage = false;
    int m_nNormalFrame = 0;
    int m_nFrame = -1;
};
