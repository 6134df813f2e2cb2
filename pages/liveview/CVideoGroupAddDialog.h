#pragma once

#include "widgets/CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The name of a new group, or the new name of a group or saved view. Kind 0 is a device group
// (written through the main window), 1 a view group and 2 a saved view (written to "viewinfo.xml",
// after which sig_updateView is emitted; a write that failed is said so and the dialog stays). The caller sets the kind, for a rename the mode and the
// id, and runs it modally. GUI thread only.
class CVideoGroupAddDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum Kind { DeviceGroup = 0, ViewGroup = 1, View = 2 };

    explicit CVideoGroupAddDialog(QWidget *parent = nullptr);
    ~CVideoGroupAddDialog() override;

    void SetKind(int kind) { m_nKind = kind; }
    void SetRenameMode();

    bool AddItem();
    bool RenameItem();

    int m_nId = 0;

signals:
    void sig_updateView();

public slots:
    void slot_btnAdd();
    void slot_btnSave();
    void slot_btnCancel();

private:
    void BuildForm();
    void ShowHint(const char *key);
    // True for a view store change written (sig_updateView follows); otherwise says so.
    bool Stored(int result);
    // A device group name fits the record's name field; longer text is not taken.
    void KeepNameFitting(const QString &text);

    bool m_bAddMode = true;
    int m_nKind = DeviceGroup;
    QString m_strFittingName;
    QLabel *m_labGroudName = nullptr;
    QLineEdit *m_lineGroudName = nullptr;
    QLabel *m_labHint = nullptr;
    QPushButton *m_btnSaveContinue = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
