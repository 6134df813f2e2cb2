#pragma once

#include <QCalendarWidget>
#include <QDateTime>

class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;

// The calendar of the date-and-time fields: year and month boxes with arrow buttons above the day
// grid, a time field with Clear, Today and Ok below it. A click on a day only selects it; Ok hands
// over the day and the time. The selected day is filled with the skin's mark colour, days of the
// neighbouring months are dimmed. GUI thread only.
class DefineCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit DefineCalendar(QWidget *parent = nullptr);
    ~DefineCalendar() override;

    QComboBox *yearBox() const { return m_year; }
    QComboBox *monthBox() const { return m_month; }
    QTimeEdit *timeField() const { return m_time; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *todayButton() const { return m_today; }

    // The fill of the selected day and of the neighbouring months' days on the current skin.
    static QColor SelectedFill();
    static QColor OtherMonthFill();

signals:
    void setFinished(QDateTime dateTime);

public slots:
    void UpdateYear();
    void UpdatePage();
    void SetToday();
    // Selects the day of `moment` and shows its month and time, as Today does at that moment.
    void ShowMoment(const QDateTime &moment);
    void ClearTime();

protected slots:
    void BtnSlots();
    void ComboBoxSlots(int index);
    void CurPageChange(int year, int month);

protected:
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const override;

private:
    QPushButton *arrow(QWidget *parent, const char *image);

    QWidget *m_top = nullptr;
    QPushButton *m_prevYear = nullptr;
    QComboBox *m_year = nullptr;
    QPushButton *m_nextYear = nullptr;
    QPushButton *m_prevMonth = nullptr;
    QComboBox *m_month = nullptr;
    QPushButton *m_nextMonth = nullptr;
    QWidget *m_bottom = nullptr;
    QLabel *m_timeLabel = nullptr;
    QTimeEdit *m_time = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_today = nullptr;
    QPushButton *m_ok = nullptr;
};
