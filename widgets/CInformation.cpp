#include "widgets/CInformation.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>

namespace {
// The designed box, and the places of the text and of the buttons' row in its form.
const QSize kBox(325, 169);
const QRect kText(60, 20, 231, 81);
const QRect kButtons(0, 100, 311, 25);
// Between a grown text and the buttons, as the designed place leaves round a short one.
const int kTextSpace = 10;

// The width of the widest part of a plain text that a word wrap cannot break (a long path).
int WidestWord(const QLabel *label)
{
    if (Qt::mightBeRichText(label->text()))
        return 0;
    QString text = label->text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0); // one word a line
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    const QMargins margins = label->contentsMargins();
    return qCeil(widest) + 2 * label->margin() + margins.left() + margins.right();
}
} // namespace

CInformation::CInformation(QWidget *parent) : CTitleDialog(parent, true)
{
    auto *container = new QDialog;
    form.setupUi(container);
    contentLayout->addWidget(container);

    const CInitLanguage *language = CInitLanguage::GetInstance();
    setTitle(language->translate(QStringLiteral("MyCtrl.Informasion")));

    form.labtext->setWordWrap(true);
    form.labpix->setPixmap(
        QPixmap(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Common/Warning_tip.png")));

    form.btnOk->setText(language->translate(QStringLiteral("MyCtrl.OK")));
    form.btnCancel->setText(language->translate(QStringLiteral("MyCtrl.Cancel")));
    form.btnCancel->hide();

    connect(form.btnOk, &QPushButton::clicked, this, &CInformation::btnOk_click);
    connect(form.btnCancel, &QPushButton::clicked, this, &CInformation::btnCancel_click);

    resize(325, 169);
}

CInformation::~CInformation() = default;

void CInformation::setText(const QString &text)
{
    form.labtext->setText(text);
    FitText();
}

void CInformation::FitText()
{
    QLabel *label = form.labtext;
    ensurePolished();
    label->ensurePolished();
    const int widest = WidestWord(label);
    if (!m_pTextScroll && widest <= kText.width() && label->heightForWidth(kText.width()) <= kText.height())
        return;
    if (!m_pTextScroll) {
        m_pTextScroll = new QScrollArea(label->parentWidget());
        m_pTextScroll->setObjectName(QStringLiteral("textScroll"));
        m_pTextScroll->setFrameShape(QFrame::NoFrame);
        m_pTextScroll->setStyleSheet(
            QStringLiteral("QScrollArea#textScroll, QScrollArea#textScroll > QWidget { background: transparent; }"));
        m_pTextScroll->viewport()->setAutoFillBackground(false);
        label->setMaximumWidth(QWIDGETSIZE_MAX);
        m_pTextScroll->setWidget(label);
    }
    // The room on the screen the box opens on (a box without parent opens where the pointer is),
    // less the box's frame, title, picture and buttons.
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(QPoint(), kBox);
    const int roomWidth = qMax(kText.width(), room.width() - (kBox.width() - kText.width()));
    const int roomHeight = qMax(kText.height(), room.height() - (kBox.height() - kText.height()));
    QScrollBar *down = m_pTextScroll->verticalScrollBar();
    QScrollBar *across = m_pTextScroll->horizontalScrollBar();
    down->ensurePolished();
    across->ensurePolished();

    // As wide as the widest word within the room, as high as the text then needs; past the room
    // it scrolls, and a bar takes its room from the text's.
    const auto textFor = [&](int shownWidth) {
        const int wide = qMax(shownWidth, widest);
        return QSize(wide, qMax(kText.height(), label->heightForWidth(wide) + kTextSpace));
    };
    int shownWidth = qBound(kText.width(), widest, roomWidth);
    if (textFor(shownWidth).height() > roomHeight)
        shownWidth = qBound(kText.width(), widest, roomWidth - down->sizeHint().width());
    const QSize text = textFor(shownWidth);
    const int barHeight = text.width() > shownWidth ? across->sizeHint().height() : 0;
    const int shownHeight = qMin(roomHeight, text.height() + barHeight);
    const int barWidth = text.height() + barHeight > shownHeight ? down->sizeHint().width() : 0;
    const QSize view(shownWidth + barWidth, shownHeight);

    label->resize(text);
    m_pTextScroll->setGeometry(QRect(kText.topLeft(), view));
    m_pTextScroll->show();
    const QSize grown = view - kText.size();
    form.layoutWidget->setGeometry(kButtons.translated(0, grown.height()).adjusted(0, 0, grown.width(), 0));
    resize(kBox + grown);
}

void CInformation::showCancelButton()
{
    form.btnCancel->show();
}

void CInformation::showDone()
{
    form.labpix->setPixmap(
        QPixmap(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Common/Done_tip.png")));
}

void CInformation::btnOk_click()
{
    accept();
}

void CInformation::btnCancel_click()
{
    reject();
}
