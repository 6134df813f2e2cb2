#pragma once

#include "ui_CInformation.h"
#include "widgets/CTitleDialog.h"

class QScrollArea;

// The modal message box: warning picture (or, for a thing done, a tick), one text, OK and an
// optional Cancel. 325 x 169 for a text that fits its 231 x 81 place; a longer text, or a word
// wider than that place (a path), makes the box grow within the screen it opens on, and past the
// screen's room the text scrolls: every message can be read whole.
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
    // Sizes the text's place, and the box around it, for the text.
    void FitText();

    Ui::CInformasionClass form;
    // Made once a text needs more than the designed place; the text then lies in it.
    QScrollArea *m_pTextScroll = nullptr;
};
