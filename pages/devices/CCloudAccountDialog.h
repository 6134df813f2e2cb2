#pragma once
// What the cloud sign-up and password retrieval dialogs share: the account, code and password
// fields, the code request and the submit, each one message to the device engine. The answers
// come to the VennP2P panel, which re-enables the code button through slot_code(). GUI thread only.
#include "widgets/CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CCloudAccountDialog : public CTitleDialog
{
    Q_OBJECT
public:
    QLineEdit *accountEdit() const { return m_linePhone; }
    QLineEdit *codeEdit() const { return m_lineCode; }
    QLineEdit *passwordEdit() const { return m_linePassword; }
    QPushButton *codeButton() const { return m_btnGetcode; }
    QPushButton *okButton() const { return m_btnOK; }

public slots:
    void btnGetCode();
    void btnOK();
    void btnCancel();
    void slot_code();

protected:
    struct Texts
    {
        const char *formName, *title, *passwordLabel, *okText;
        int codeMsgId, submitMsgId;
        QSize formSize;
    };
    CCloudAccountDialog(QWidget *parent, const Texts &texts);

private:
    // False, with the message shown, when the field is empty.
    static bool Filled(const QLineEdit *field, const char *message);

    const Texts m_texts;
    QLineEdit *m_linePhone = nullptr;
    QLineEdit *m_lineCode = nullptr;
    QLineEdit *m_linePassword = nullptr;
    QPushButton *m_btnGetcode = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
