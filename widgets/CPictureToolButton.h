#pragma once

#include <QPixmap>
#include <QString>
#include <QToolButton>

class QPropertyAnimation;

// A tile of the start page: a picture with its caption under it, painted by the tile itself, on a
// rounded background while the pointer is over it.
class CPictureToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CPictureToolButton(QWidget *parent = nullptr);
    ~CPictureToolButton() override;

    QString text() const { return m_strText; }
    QString image() const { return m_strImage; }
    bool isHovered() const { return m_bHovered; }
    // The picture as the tile draws it: fitted into 70 x 70, aspect ratio kept.
    static QPixmap TilePicture(const QString &path);

public slots:
    void setText(QString text);
    void setImage(QString image);

signals:
    void sig_mousestay();
    void sig_mouseleave();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void slot_enterImageChanged(QVariant index);
    void slot_leaveImageChanged(QVariant index);

private:
    bool m_bHovered = false;
    bool m_bLeft = true; // the painting reads this one
    QPropertyAnimation *m_pEnterAnimation = nullptr;
    QPropertyAnimation *m_pLeaveAnimation = nullptr;
    QString m_strText;
    QString m_strImage;
};
