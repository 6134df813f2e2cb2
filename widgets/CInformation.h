#pragma once

#include "ui_CInformation.h"
#include "widgets/CTitleDialog.h"

// The modal message box: warning picture, one text, OK and an optional Cancel.
// exec() returns 1 after OK, 0 after Cancel or the title-bar close button. GUI thread only.
class CInformation : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CInformation(QWidget *parent = nullptr);
    ~CInformation() override;

    void setText(const QString &text);
    void showCancelButton();

private slots:
    void btnOk_click();
    void btnCancel_click();

private:
    Ui::CInformasionClass form;
};
