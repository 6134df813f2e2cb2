#pragma once

#include <QWidget>

class CChannelWidget;
class CIconButton;
class CLoginDeviceTree;
class CRecordPlanHost;
class CRecordTimeWidget;
class QLabel;
class QPushButton;
class QStackedWidget;

// The Record Plan page: the channels the external record program records (tab 0) and its weekly
// plan (tab 1), each saved on its own, after which the program is offered a restart to read them;
// and the program's run state with its start, pause and resume. The program itself is reached only
// through the host the page is given (none: the run button shows "stopped" and does nothing).
// GUI thread only.
class CRecordPlanWidget : public QWidget
{
    Q_OBJECT
public:
    CRecordPlanWidget(QWidget *parent = nullptr, QObject *mainWindow = nullptr, CRecordPlanHost *host = nullptr);

    CLoginDeviceTree *Tree() const { return m_tree; }
    CChannelWidget *Channels() const { return m_channels; }
    CRecordTimeWidget *Week() const { return m_week; }
    QStackedWidget *Pages() const { return m_stack; }
    QPushButton *RunButton() const { return m_btnRun; }
    QLabel *RunLabel() const { return m_labRun; }
    QPushButton *SaveButton() const { return m_btnSave; }
    CIconButton *ChannelTabButton() const { return m_btnChannelManagement; }
    CIconButton *PlanTabButton() const { return m_btnRecordPlan; }

public slots:
    void slot_tabclick();
    void slot_ChannelDouble(int deviceId, int channel);
    void slot_btnSaveclick();
    void slot_save();
    void slot_btnRunclick();
    void slot_ChangeBackUpBtn();

private:
    CRecordPlanHost *m_host;
    QLabel *m_labRun;
    QPushButton *m_btnRun;
    CIconButton *m_btnChannelManagement;
    CIconButton *m_btnRecordPlan;
    QStackedWidget *m_stack;
    CLoginDeviceTree *m_tree;
    CChannelWidget *m_channels;
    QPushButton *m_btnSave;
    CRecordTimeWidget *m_week;
};
