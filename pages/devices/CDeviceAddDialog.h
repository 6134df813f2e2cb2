#pragma once

#include "model/DEVICE_INFO.h"
#include "widgets/CTitleDialog.h"

class CAppContext;
struct SdkInfo;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The manual add dialog (InitDevice without a device) and the modify dialog of a stored device
// (only name, user name and password can be changed there). It checks the entries, hands the
// record to the main window's device operations (or posts the cloud message of a Vennel account
// device) and writes the operation log. "Save and Continue" adds and stays open for the next one.
class CDeviceAddDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum Mode { MODE_MODIFY = 0, MODE_ADD = 1 };
    enum Hint { HINT_NONE, HINT_NAME, HINT_ADDRESS, HINT_PORT, HINT_USER };

    // The widgets of the form, by their object names.
    struct Form
    {
        QLineEdit *lineDeviceName, *lineIPDomain, *linePort, *lineUserName, *linePassword;
        QComboBox *cmbModel, *cmbMethod, *cmbType, *cmbGroup;
        QLabel *labIPDomain, *labPort, *labHintDName, *labHintIPName, *labHintPort, *labHintUName;
        QPushButton *btnSaveContinue, *btnadd, *btnCancel;
    };

    explicit CDeviceAddDialog(QWidget *parent = nullptr);
    ~CDeviceAddDialog() override;

    void InitDevice(int startGroupId, DEVICE_INFO *device);
    // The group tree from `groupId` down, parents before their children.
    static void FillGroupCombo(int groupId, QComboBox *combo, bool clearFirst);
    void ShowHint(int which);
    void ResetForm();
    void SelectType(int type);

    const Form &form() const { return m_form; }
    int mode() const { return m_nMode; }
    // The hint shown now (HINT_NONE when none) and its text.
    int shownHint() const;
    QString shownHintText() const;

public slots:
    void slo_AddDevice();
    void btnCancel_click();
    void slo_cmbMethod_changed(int index);
    void slo_cmbModel_changed(int index);

private:
    void BuildForm();
    void FillMethodsByP2PRule();
    void AddModelRow(const SdkInfo &sdk);
    // The first failed check, as its hint and text; HINT_NONE when all pass.
    int Check(bool addMode, QString *key) const;
    void Refuse(int hint, const QString &key);
    void WriteLog(bool added);
    void PostCloudMessage(int msgId);
    QLabel *HintLabel(int which) const;

    int m_nMode = MODE_ADD;
    DEVICE_INFO m_info;
    CAppContext *m_pContext;
    int m_nStartGroup = 0;
    Form m_form;
};
