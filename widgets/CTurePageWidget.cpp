/*
 * Builds a paging bar of labels, step buttons and a page field, and drives the table given by
 * setView through its vertical scroll bar, not through the model. Rows per page come from the
 * table's height over the first row's height. The page count is the row count over that, rounded
 * up, and a page step in scroll-bar units comes from the bar's maximum. The buttons move the bar,
 * and the page label follows through the bar's valueChanged and through explicit ShowCurrentPage
 * calls. A resize of the table recounts everything through the event filter, and without a table
 * most methods return -1 or do nothing.
 */
#include "widgets/CTurePageWidget.h"

#include "app/Tr.h"
#include "widgets/InformationBox.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableView>

namespace {
QLabel *Label(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, int w, int h)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(w, h);
    return button;
}
} // namespace

CTurePageWidget::CTurePageWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CTurePageWidget"));
    resize(674, 46);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_labPageshow = Label(this, "labPageshow", Tr("MyCtrl.Every page shows:"));
    m_labPageshow->setMinimumHeight(23);
    m_labPageRowCount = Label(this, "labPageRowCount", QStringLiteral("1"));
    m_btnFirst = Button(this, "btnFirst", 12, 12);
    m_btnPre = Button(this, "btnPre", 12, 12);
    m_labPage = Label(this, "labPage", QStringLiteral("1/1"));
    m_btnNext = Button(this, "btnNext", 12, 12);
    m_btnLast = Button(this, "btnLast", 12, 12);
    m_labJump = Label(this, "labJump", Tr("MyCtrl.Jump to"));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setFixedSize(50, 23);
    // The validator keeps the field to digits with no leading zero.
    m_lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]+$")), m_lineEdit));
    m_labpageto = Label(this, "labpageto", Tr("MyCtrl.Page"));
    m_btnJump = Button(this, "btnJump", 75, 23);
    m_btnJump->setText(Tr("MyCtrl.Jump"));
    layout->addWidget(m_labPageshow);
    layout->addWidget(m_labPageRowCount);
    layout->addStretch();
    for (QWidget *w :
         {static_cast<QWidget *>(m_btnFirst), static_cast<QWidget *>(m_btnPre), static_cast<QWidget *>(m_labPage),
          static_cast<QWidget *>(m_btnNext), static_cast<QWidget *>(m_btnLast), static_cast<QWidget *>(m_labJump),
          static_cast<QWidget *>(m_lineEdit), static_cast<QWidget *>(m_labpageto), static_cast<QWidget *>(m_btnJump)})
        layout->addWidget(w);
    connect(m_btnFirst, &QPushButton::clicked, this, &CTurePageWidget::slot_btnFirstclick);
    connect(m_btnLast, &QPushButton::clicked, this, &CTurePageWidget::slot_btnLastclick);
    connect(m_btnPre, &QPushButton::clicked, this, &CTurePageWidget::slot_btnPreclick);
    connect(m_btnNext, &QPushButton::clicked, this, &CTurePageWidget::slot_btnNextclick);
    connect(m_btnJump, &QPushButton::clicked, this, &CTurePageWidget::slot_btnJumpclick);
}

CTurePageWidget::~CTurePageWidget() = default;

void CTurePageWidget::setView(QTableView *view)
{
    m_pView = view;
    // The view must be non-null; its resizes are watched so that the figures follow the table's
    // height.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &CTurePageWidget::slot_valueChanged);
    view->installEventFilter(this);
}

// A page may count its rows before its layout has given the table its height: the figures are
// counted again when the table takes its size.
bool CTurePageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pView && event->type() == QEvent::Resize)
        updatePageInfo();
    return QWidget::eventFilter(watched, event);
}

int CTurePageWidget::RowsPerPage() const
{
    if (!m_pView)
        return -1;
    const int rows = m_pView->model() ? m_pView->model()->rowCount() : 0;
    // One row's height is taken off for the header: a 230-px table with 23-px rows holds 230 / 23
    // - 1 = 9 rows per page.
    const int rowHeight = m_pView->rowHeight(0);
    // A hidden first row leaves nothing to divide by: one row per page then.
    if (rows == 0)
        return 0;
    // A table lower than two rows has no whole row under its header: none per page.
    return rowHeight > 0 ? qMax(0, m_pView->height() / rowHeight - 1) : 1;
}

int CTurePageWidget::PageCount() const
{
    if (!m_pView)
        return -1;
    const int rows = m_pView->model() ? m_pView->model()->rowCount() : 0;
    const int perPage = RowsPerPage();
    if (rows == 0 || perPage <= 0)
        return 1;
    // Rounds up: 20 rows at 9 per page give 2 full pages and 1 more, so 3 pages.
    return rows / perPage + (rows % perPage != 0 ? 1 : 0);
}

int CTurePageWidget::PageStep() const
{
    const int rows = m_pView->model() ? m_pView->model()->rowCount() : 0;
    const int perPage = RowsPerPage();
    const int maximum = m_pView->verticalScrollBar()->maximum();
    // A table too low for one row has no page to step by.
    if (m_pView->rowHeight(0) == 0 || perPage <= 0 || rows - perPage == 0 || maximum == 0)
        return 0;
    // Scroll-bar units per page, computed in 64 bits so that the product cannot overflow: with 20
    // rows, 9 per page and a maximum of 11, the step is 11 * 9 / 11 = 9.
    return int(qint64(maximum) * perPage / (rows - perPage));
}

int CTurePageWidget::CurrentPage() const
{
    if (!m_pView)
        return -1;
    const int step = PageStep();
    if (step == 0)
        return 1;
    const int value = m_pView->verticalScrollBar()->value();
    // Any remainder counts as the next page: with step 9, value 0 gives page 1, value 9 gives page
    // 2, and value 11 gives 1 + 1 + 1 = 3.
    return qMax(1, value / step + 1 + (value % step != 0 ? 1 : 0));
}

void CTurePageWidget::GoToPage(int n)
{
    if (!m_pView)
        return;
    const int step = PageStep();
    if (step == 0)
        return;
    // The scroll bar clamps the value to its range, so page 3 at step 9 asks for 18 and stops at a
    // maximum of 11.
    m_pView->verticalScrollBar()->setValue((n - 1) * step);
}

void CTurePageWidget::ShowCurrentPage()
{
    m_labPage->setText(QStringLiteral("%1/%2").arg(CurrentPage()).arg(PageCount()));
}

void CTurePageWidget::updatePageInfo()
{
    m_labPageRowCount->setText(QString::number(RowsPerPage()));
    ShowCurrentPage();
}

void CTurePageWidget::slot_btnFirstclick()
{
    // The label follows through slot_valueChanged, which the bar signals only when its value
    // actually changes.
    if (m_pView)
        m_pView->verticalScrollBar()->setValue(0);
}

void CTurePageWidget::slot_btnLastclick()
{
    if (m_pView)
        m_pView->verticalScrollBar()->setValue(m_pView->verticalScrollBar()->maximum());
    // The label is also updated here for a bar already at its maximum, which sends no
    // valueChanged.
    ShowCurrentPage();
}

void CTurePageWidget::slot_btnPreclick()
{
    const int step = m_pView ? PageStep() : 0;
    if (step != 0) {
        QScrollBar *bar = m_pView->verticalScrollBar();
        // The bar clamps a value below its minimum, so a partial first page still lands at the
        // top.
        bar->setValue(bar->value() > 0 ? bar->value() - step : 0);
    }
    ShowCurrentPage();
}

void CTurePageWidget::slot_btnNextclick()
{
    const int step = m_pView ? PageStep() : 0;
    if (step != 0) {
        QScrollBar *bar = m_pView->verticalScrollBar();
        // A value past the maximum is clamped by the bar in the same way.
        bar->setValue(bar->value() < bar->maximum() ? bar->value() + step : bar->maximum());
    }
    ShowCurrentPage();
}

void CTurePageWidget::slot_btnJumpclick()
{
    const int n = m_lineEdit->text().toInt();
    // Only pages above the count are refused; text that toInt cannot read gives 0, which moves to
    // the top because the bar clamps.
    if (n > PageCount()) {
        InformationBox::Show(Tr("MyCtrl.Page out of range!"));
        return;
    }
    GoToPage(n);
    ShowCurrentPage();
}

void CTurePageWidget::slot_valueChanged(int)
{
    ShowCurrentPage();
}
