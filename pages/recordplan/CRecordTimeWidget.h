#pragma once

#include "model/RecordPeriod.h"

#include <QWidget>

class CRecordTable;
class QCheckBox;
class QPushButton;

// The weekly record plan: seven day tables, Sunday first, the choice of the record kind the mouse
// paints, and Save, which writes the week into the data center's plan model and its file
// "backupPeriod.xml". The week is read from the model once, when the widget is built. GUI thread only.
class CRecordTimeWidget : public QWidget
{
    Q_OBJECT
public:
    enum { DAYS = 7 };

    explicit CRecordTimeWidget(QWidget *parent = nullptr);

    void SetDrawType(int type);
    void LoadPlan();
    void EditDay(int day);
    // Writes the week into the model and its file; false when the file could not be written.
    bool SavePlan();

    CRecordTable *DayTable(int day) const { return m_tables[day]; }
    QCheckBox *RegularBox() const { return m_ckbRegular; }
    QCheckBox *MDBox() const { return m_ckbMD; }
    QCheckBox *AlarmBox() const { return m_ckbAlarm; }
    QPushButton *SaveButton() const { return m_btnSave; }
    QPushButton *DayButton(int day) const { return m_buttons[day]; }

signals:
    // The week was written into the model and saved.
    void sig_save();

public slots:
    void slot_ckbclick();
    void slot_setclick();
    void slot_btnSaveclick();

private:
    CRecordTable *m_tables[DAYS];
    QPushButton *m_buttons[DAYS];
    QCheckBox *m_ckbRegular;
    QCheckBox *m_ckbMD;
    QCheckBox *m_ckbAlarm;
    QPushButton *m_btnSave;
};
