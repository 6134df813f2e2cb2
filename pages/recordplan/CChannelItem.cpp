/*
 * Builds one card of the channel board by hand. A framed column holds an expanding picture button
 * above a row with the name label and a fixed delete button. The delete button's click is passed
 * on as the card's own sig_delete.
 */
#include "pages/recordplan/CChannelItem.h"

#include "app/CInitLanguage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CChannelItem::CChannelItem(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CChannelItem"));
    resize(136, 125);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *border = new QFrame(this);
    border->setObjectName(QStringLiteral("border"));
    border->setFrameShape(QFrame::StyledPanel);
    border->setFrameShadow(QFrame::Raised);
    outer->addWidget(border);
    auto *column = new QVBoxLayout(border);
    auto *picture = new QPushButton(border);
    picture->setObjectName(QStringLiteral("btnpic"));
    // With the expanding policy and a stretch of 1, the picture takes all spare height above the
    // name row.
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(picture, 1);
    auto *row = new QHBoxLayout;
    m_label = new QLabel(border);
    m_label->setObjectName(QStringLiteral("label"));
    m_btnDelete = new QPushButton(border);
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_btnDelete->setFixedSize(18, 18);
    m_btnDelete->setToolTip(CInitLanguage::GetInstance()->translate(QStringLiteral("EventCfg.Delete")));
    row->addWidget(m_label, 1);
    row->addWidget(m_btnDelete);
    column->addLayout(row);
    // The signal-to-signal connection makes the card the sender of sig_delete, which is what lets
    // CChannelWidget::slot_Delete cast sender() back to the card.
    connect(m_btnDelete, &QPushButton::clicked, this, &CChannelItem::sig_delete);
}

// Only the shown name changes; the card's identity stays in m_nDevId and m_nChannel.
void CChannelItem::setText(const QString &text)
{
    m_label->setText(text);
}

QString CChannelItem::text() const
{
    return m_label->text();
}
