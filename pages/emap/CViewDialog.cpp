#include "pages/emap/CViewDialog.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "msg/InnerMsg.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "platform/ddraw/FrameWindow.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CWindowOwner.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

CViewDialog::CViewDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CViewDialog"));
    setWindowTitle(QStringLiteral("CViewDialog"));
    resize(400, 300);
    // It opens by the spot that was clicked.
    CWindowOwner::Keep(this, CWindowOwner::Anchored);
    CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/dialogsheet.qss"), context->m_strResourceDir));
    // Styled as the program's other dialogs.
    setObjectName(QStringLiteral("CTitleDialog"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_surface = new FrameWindow(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("labMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    // Presses reach the pop-up: drag and the close menu.
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CViewDialog::setVisible(bool visible)
{
    // Its video surface made the native window before the map had one: the owner is told at each show.
    if (CWindowOwner::Prepare(this, visible))
        QDialog::setVisible(visible);
}

CViewDialog::~CViewDialog()
{
    // Going with its map view while it plays: the stream ends, and the record lets the pop-up go so
    // that no later refresh switch or open reaches the freed window through it.
    CPlayWndInfo *record = Record();
    if (record && record->m_pWnd == this) {
        slot_Closewindow();
        record->SetWindow(nullptr, 0);
    }
}

CPlayWndInfo *CViewDialog::Record() const
{
    return m_popupIndex == 0 || m_popupIndex == 1 ? CAppContext::GetInstance()->GetEmapWnd(m_popupIndex) : nullptr;
}

void CViewDialog::slot_BufferChange(unsigned long dwBuffer, int nWidth, int nHeight)
{
    if (dwBuffer != 0 && nWidth > 0 && nHeight > 0) {
        const QImage over(reinterpret_cast<const uchar *>(dwBuffer), nWidth, nHeight, nWidth * 3,
                          QImage::Format_RGB888);
        m_frame = over.copy();
    } else {
        m_frame = QImage();
    }
    // A frame handed over here is painted by the pop-up itself.
    m_surface->setVisible(m_frame.isNull());
    update();
}

void CViewDialog::paintEvent(QPaintEvent *event)
{
    if (m_frame.isNull()) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(rect(), m_frame);
}

void CViewDialog::setMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void CViewDialog::reject()
{
    slot_Closewindow();
}

QString CViewDialog::message() const
{
    return m_message->text();
}

QMenu *CViewDialog::BuildMenu()
{
    auto *menu = new QMenu(this);
    menu->addAction(CInitLanguage::GetInstance()->translate(QStringLiteral("Emap.close")), this,
                    &CViewDialog::slot_Closewindow);
    return menu;
}

void CViewDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_windowAtPress = pos();
        m_pressPos = event->globalPos();
        return;
    }
    QMenu *menu = BuildMenu();
    menu->exec(event->globalPos());
    delete menu;
}

void CViewDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(m_windowAtPress + event->globalPos() - m_pressPos);
}

void CViewDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void CViewDialog::slot_Closewindow()
{
    CPlayWndInfo *record = Record();
    if (record && record->m_nPlayState == 1) {
        Inner_Msg_t msg;
        msg.msgId = MSG_REALPLAY_CLOSE;
        msg.kind = MSG_KIND_REQUEST;
        LiveClose::channel(msg) = record->m_nChannel;
        LiveClose::windowId(msg) = m_popupIndex; // the e-map records carry no live page
        LiveClose::popupIndex(msg) = m_popupIndex;
        LiveClose::windowKind(msg) = 5;
        LiveClose::window(msg) = reinterpret_cast<intptr_t>(record->m_pWnd);
        LiveClose::device(msg) = record->m_nDeviceId;
        CRealPlayHandle::GetInstance()->PostLogicMsg(&msg);
        record->Reset();
    }
    hide();
}
