/*
 * Builds a calendar pop-up on QCalendarWidget. The built-in navigation bar is hidden and replaced
 * by a row of year and month combo boxes with arrow buttons, and a row with a time edit and Clear,
 * Today and Ok buttons is added below the grid. The boxes and the shown page are kept in step both
 * ways: arrows and box changes call UpdatePage, which sets the page, and the page's
 * currentPageChanged signal runs CurPageChange, which sets the boxes under signal blockers so the
 * two never feed each other. Ok emits the selected date with the time, and paintCell redraws
 * selected and neighbouring-month days.
 */
#include "widgets/DefineCalendar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/Tr.h"

namespace {
// The date range of the calendar; the year box holds one entry per year of it, so index 0 is 2000
// and CurPageChange turns a year into an index by subtracting kFirst's year.
const QDate kFirst(2000, 1, 1);
const QDate kLast(2050, 1, 1);

// Text button of the bottom row, labelled with the translation of key.
QPushButton *TextButton(QWidget *parent, const char *key)
{
    auto *button = new QPushButton(Tr(key), parent);
    button->setObjectName(QStringLiteral("CalPushBtnT2"));
    button->setFixedSize(50, 24);
    return button;
}

QComboBox *Box(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("CalComboBox"));
    // The box owns the list view it is given as its pop-up.
    box->setView(new QListView(box));
    return box;
}
} // namespace

DefineCalendar::DefineCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    // Set before UpdateYear runs, which reads its years from this range.
    setDateRange(kFirst, kLast);
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("CalTopWidget"));
    auto *top = new QHBoxLayout(m_top);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(0);
    m_prevYear = arrow(m_top, "/Playback/al.png");
    m_year = Box(m_top);
    m_nextYear = arrow(m_top, "/Playback/ar.png");
    m_prevMonth = arrow(m_top, "/Playback/al.png");
    m_month = Box(m_top);
    // Month box index 0 is January, so UpdatePage adds 1 and CurPageChange subtracts 1.
    for (const char *key : {"MyCtrl.Jan", "MyCtrl.Feb", "MyCtrl.Mar", "MyCtrl.Apr", "MyCtrl.May", "MyCtrl.Jun",
                            "MyCtrl.Jul", "MyCtrl.Aug", "MyCtrl.Sep", "MyCtrl.Oct", "MyCtrl.Nov", "MyCtrl.Dec"})
        m_month->addItem(Tr(key));
    m_nextMonth = arrow(m_top, "/Playback/ar.png");
    top->addWidget(m_prevYear);
    top->addWidget(m_year);
    top->addWidget(m_nextYear);
    top->addStretch();
    top->addWidget(m_prevMonth);
    top->addWidget(m_month);
    top->addWidget(m_nextMonth);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("CalBottomWidget"));
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setSpacing(0);
    m_timeLabel = new QLabel(Tr("MyCtrl.Time"), m_bottom);
    m_timeLabel->setObjectName(QStringLiteral("CalLabel"));
    m_time = new QTimeEdit(m_bottom);
    m_time->setObjectName(QStringLiteral("CalTimeEdit"));
    m_time->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_clear = TextButton(m_bottom, "MyCtrl.Clear");
    m_today = TextButton(m_bottom, "MyCtrl.Today");
    m_ok = TextButton(m_bottom, "MyCtrl.Ok");
    bottom->addWidget(m_timeLabel);
    bottom->addWidget(m_time);
    bottom->addSpacing(4);
    bottom->addStretch();
    bottom->addWidget(m_clear);
    bottom->addWidget(m_today);
    bottom->addWidget(m_ok);

    // The base widget's own layout holds its navigation bar and day grid; the top row goes before
    // them and the bottom row after, and only when that layout is a QVBoxLayout. SetFixedSize
    // keeps the widget at its size hint.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout())) {
        column->insertWidget(0, m_top);
        column->addWidget(m_bottom);
        column->setSizeConstraint(QLayout::SetFixedSize);
    }
    // Ok and the four arrows share one slot, which tells them apart by sender.
    for (QPushButton *b : {m_prevYear, m_nextYear, m_prevMonth, m_nextMonth, m_ok})
        connect(b, &QPushButton::clicked, this, &DefineCalendar::BtnSlots);
    connect(m_today, &QPushButton::clicked, this, &DefineCalendar::SetToday);
    connect(m_clear, &QPushButton::clicked, this, &DefineCalendar::ClearTime);
    connect(m_year, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DefineCalendar::ComboBoxSlots);
    connect(m_month, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DefineCalendar::ComboBoxSlots);
    setMinimumHeight(240);
    // The built-in bar is hidden because the top row takes its place.
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(this, &QCalendarWidget::currentPageChanged, this, &DefineCalendar::CurPageChange);
    // Fill the year box first, then match both boxes to the page shown at start.
    UpdateYear();
    CurPageChange(yearShown(), monthShown());
}

DefineCalendar::~DefineCalendar() = default;

QPushButton *DefineCalendar::arrow(QWidget *parent, const char *image)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("CalPushBtnT1"));
    button->setFixedSize(24, 24);
    // The icon path is the program's resource directory followed by image; the year and month
    // arrows share the same pair of images.
    button->setIcon(QIcon(CAppContext::GetInstance()->m_strResourceDir + QLatin1String(image)));
    button->setIconSize(QSize(20, 20));
    return button;
}

void DefineCalendar::UpdateYear()
{
    // Blocked so clearing and refilling don't fire currentIndexChanged, which would run UpdatePage
    // on a half-filled box.
    const QSignalBlocker block(m_year);
    m_year->clear();
    for (int year = minimumDate().year(); year <= maximumDate().year(); ++year)
        m_year->addItem(CInitLanguage::GetInstance()->translate(QString::number(year)));
}

void DefineCalendar::UpdatePage()
{
    // The year comes from the box's text, the month from its index plus one; e.g. text 2024 and
    // index 2 show March 2024.
    setCurrentPage(m_year->currentText().toInt(), m_month->currentIndex() + 1);
}

void DefineCalendar::SetToday()
{
    ShowMoment(QDateTime::currentDateTime());
}

void DefineCalendar::ShowMoment(const QDateTime &now)
{
    {
        // Only a selection: the edit's pop-up takes every selection change as its new date, and
        // the date is handed over by Ok alone (the edit keeps its own value until then).
        const QSignalBlocker quiet(this);
        setSelectedDate(now.date());
        setCurrentPage(now.date().year(), now.date().month());
    }
    // The blocker also swallowed currentPageChanged, so the boxes are brought to the new page
    // here.
    CurPageChange(now.date().year(), now.date().month());
    m_time->setTime(now.time());
}

void DefineCalendar::ClearTime()
{
    // Clear resets only the time, to midnight; the selected day stays.
    m_time->setTime(QTime(0, 0, 0, 0));
}

void DefineCalendar::BtnSlots()
{
    QObject *button = sender();
    if (button == m_ok) {
        // Besides setFinished, the base class signals clicked and activated are raised with the
        // selected day, so code listening for those sees Ok as the moment of choice.
        emit setFinished(QDateTime(selectedDate(), m_time->time()));
        emit clicked(selectedDate());
        emit activated(selectedDate());
        return;
    }
    auto step = [](QComboBox *box, int by) {
        // Steps are clamped, not wrapped: back from January stays at January of the same year,
        // forward from 2050 stays at 2050. The index change itself already runs ComboBoxSlots, so
        // UpdatePage below sets the same page again when the index moved.
        box->setCurrentIndex(qBound(0, box->currentIndex() + by, box->count() - 1));
    };
    if (button == m_prevYear)
        step(m_year, -1);
    else if (button == m_nextYear)
        step(m_year, 1);
    else if (button == m_prevMonth)
        step(m_month, -1);
    else if (button == m_nextMonth)
        step(m_month, 1);
    UpdatePage();
}

void DefineCalendar::ComboBoxSlots(int)
{
    UpdatePage();
}

void DefineCalendar::CurPageChange(int year, int month)
{
    // Both boxes are blocked so setting them doesn't call UpdatePage back while the page is
    // changing.
    const QSignalBlocker a(m_year), b(m_month);
    // The index is years since kFirst; e.g. 2024 gives 24.
    m_year->setCurrentIndex(year - kFirst.year());
    m_month->setCurrentIndex(month - 1);
}

QColor DefineCalendar::SelectedFill()
{
    // m_nStyle 2 gives the blue fill, any other value the red one.
    return CAppContext::GetInstance()->m_nStyle == 2 ? QColor(0, 120, 215) : QColor(198, 1, 35);
}

QColor DefineCalendar::OtherMonthFill()
{
    // m_nStyle 1 gives the near-black fill, any other value the grey one.
    return CAppContext::GetInstance()->m_nStyle == 1 ? QColor(25, 28, 32) : QColor(174, 182, 197);
}

void DefineCalendar::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    const bool selected = date == selectedDate();
    const bool shownMonth = date.year() == yearShown() && date.month() == monthShown();
    // Unselected days of the shown month keep the base drawing; the selected day, in any month,
    // and every day of a neighbouring month get a flat fill with the day number centred, white on
    // the selected fill and dark grey on the other.
    if (!selected && shownMonth) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    // save and restore leave the painter's pen and hints as found for the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->fillRect(rect, selected ? SelectedFill() : OtherMonthFill());
    painter->setPen(selected ? QColor(Qt::white) : QColor(65, 65, 65));
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
