#pragma once

#include "ui_CInformation.h"
#include "widgets/CTitleDialog.h"

// The modal message box: warning picture (or, for a thing done, a tick), one text, OK and an
// optional Cancel.
// exec() returns 1 after OK, 0 after Cancel or the title-bar close button. GUI thread only.
class CInformation : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CInformation(QWidget *parent = nullptr);
    ~CInformation() override;

    void setText(const QString &text);
    void showCancelButton();
    // The box tells of something done, not of a fault: the tick instead of the warning.
    void showDone();

private slots:
    void btnOk_click();
    void btnCancel_click();

private:
    Ui::CInformasionClass form;
};
