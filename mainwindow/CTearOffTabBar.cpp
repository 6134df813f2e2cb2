/*
 * Implements the tear-off gesture and picture tabs of the tab bar. A press inside the bar arms the
 * gesture. Moves outside the bar's band then show a scaled grab of the current page in a
 * parentless, frameless preview window at the cursor. A release outside the band hands the tab to
 * TornOff and selects a neighbour, and Emptied follows when no tab is left. Before each paint,
 * ConvertPictureTabs turns titles into picture tabs in skin style 2.
 */
#include "mainwindow/CTearOffTabBar.h"

#include "app/CAppContext.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/CTabRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>

CTearOffTabBar::CTearOffTabBar(QWidget *parent, const QString &previewSheet) : QTabBar(parent)
{
    // Without a parent the preview floats as its own top-level window, free of the bar's clipping;
    // the destructor deletes it.
    m_pPreview = new QWidget(nullptr, Qt::FramelessWindowHint);
    auto *layout = new QGridLayout(m_pPreview);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pPreviewLabel = new QLabel(m_pPreview);
    m_pPreviewLabel->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pPreviewLabel, 0, 0);
    m_pPreview->setStyleSheet(previewSheet);
    m_pPreview->hide();
    // Matches the 100 x 64 pictures that ConvertPictureTabs sets.
    setIconSize(QSize(100, 64));
}

CTearOffTabBar::~CTearOffTabBar()
{
    delete m_pPreview;
}

QTabWidget *CTearOffTabBar::tabWidget() const
{
    return qobject_cast<QTabWidget *>(parentWidget());
}

void CTearOffTabBar::SetShownCount(int n)
{
    m_nShown = n;
    updateGeometry();
}

QSize CTearOffTabBar::sizeHint() const
{
    // Example: 7 shown tabs ask for 700 pixels; the height comes from the context.
    return QSize(m_nShown * CTabRules::TAB_WIDTH, CAppContext::GetInstance()->m_nTabHeight);
}

void CTearOffTabBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    // The edges are excluded, so only a press strictly inside the bar arms a tear-off.
    if (pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height())
        m_bPressed = true;
    QTabBar::mousePressEvent(event);
}

void CTearOffTabBar::mouseMoveEvent(QMouseEvent *event)
{
    const int current = currentIndex();
    if (current >= 0)
        setTabTextColor(current, QColor(58, 78, 173, 255));
    QTabWidget *window = tabWidget();
    // The start page is never torn off, so it never gets a thumbnail.
    if (m_bPressed && current >= 0 && outsideBand(event->pos()) && tabText(current) != CTabPages::StartTitle() && window
        && window->currentWidget()) {
        setCursor(Qt::SizeAllCursor);
        // The page is grabbed again on every move. For example, a 1024 x 768 page shows as 300 x
        // 225.
        const QPixmap page = window->currentWidget()->grab();
        m_pPreviewLabel->setPixmap(
            page.scaled(CTabRules::PreviewSize(page.size()), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_pPreview->show();
        m_pPreview->move(event->globalPos());
    }
    QTabBar::mouseMoveEvent(event);
}

void CTearOffTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = currentIndex();
    const QString start = CTabPages::StartTitle();
    // In style 2 the text is empty and the title is in the data, so both are compared with the
    // start title.
    if (index >= 0 && outsideBand(event->pos()) && tabText(index) != start && tabData(index).toString() != start) {
        TornOff(index, event->globalPos());
        // Example: tearing off tab 3 selects tab 2, while tab 0 leaves 0 selected.
        setCurrentIndex(index > 0 ? index - 1 : 0);
    }
    m_bPressed = false;
    m_pPreview->hide();
    unsetCursor();
    QTabBar::mouseReleaseEvent(event);
    // Checked after the base release, once TornOff has taken the tab away.
    if (count() == 0)
        Emptied();
}

void CTearOffTabBar::ConvertPictureTabs()
{
    // Safe to repeat on every paint: a converted tab has empty text, so TabImage returns nothing
    // and the tab is skipped.
    for (int i = 0; i < count(); ++i) {
        if (QWidget *button = tabButton(i, QTabBar::RightSide)) {
            // Each close button moves to y 5 and loses its tooltip, whatever the style.
            button->move(button->x(), 5);
            button->setToolTip(QString());
        }
        if (CAppContext::GetInstance()->m_nStyle != 2)
            continue;
        const QString title = CTabPages::TitleOfLabel(tabText(i));
        const QString image = CTabPages::TabImage(title);
        if (image.isEmpty())
            continue;
        setTabData(i, title);
        setTabText(i, QString());
        setTabIcon(i, QIcon(CAppContext::MakeTabPixmap(image, title)));
    }
}

void CTearOffTabBar::paintEvent(QPaintEvent *event)
{
    ConvertPictureTabs();
    QTabBar::paintEvent(event);
}
