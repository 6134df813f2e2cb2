#pragma once

#include "model/ViewRecord.h"
#include "pages/liveview/LiveViewWindowEntry.h"
#include "widgets/CTitleDialog.h"

#include <QList>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name of a new saved view and its view group, and adds the view set with SetView
// (none: a view of no windows) to "viewinfo.xml" on OK. A view that could not be written is said
// so in the dialog, which stays open. After an accepted run the two members hold what was
// stored. GUI thread only.
class CSaveViewDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CSaveViewDialog(QWidget *parent = nullptr);
    ~CSaveViewDialog() override;

    // The page's save: runs the dialog and, when accepted, adds the view (window count of the
    // layout, its live windows) to "viewinfo.xml". True when a view was stored.
    static bool SaveView(int layoutCount, const QList<LiveViewWindowEntry> &windows);

    // The view OK adds: the window count of the layout and its live windows.
    void SetView(int layoutCount, const QList<LiveViewWindowEntry> &windows);

    QString m_strViewName;
    QString m_strGroupId;

public slots:
    void btnOk_click();
    void btnCancel_click();

private:
    void BuildForm();
    void ShowHint(const char *key);

    QLabel *m_labName = nullptr;
    QLineEdit *m_lineName = nullptr;
    QLabel *m_labHint = nullptr;
    QLabel *m_labGroup = nullptr;
    QComboBox *m_cmbGroup = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
    ViewRecord m_view;
};
