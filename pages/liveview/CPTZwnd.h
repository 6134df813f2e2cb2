#pragma once

#include <QWidget>

#include "SDK/common/PtzBlocks.h"
#include "msg/InnerMsg.h"
#include "pages/liveview/CPTZwndClass.h"

class CToollistdialog;

// The PTZ side panel of one live-view page. It acts on the page's active window only, through
// CRealPlayHandle::PtzControl, and keeps no PTZ state of its own: numbers and speed live in the
// context, each channel's running function in the data center.
//
// What the live page does with it: constructs it with its page index; calls SyncToWindow with the
// active window whenever that changes (and again when the window is reset or titled); calls
// ToggleMouseButton when it refuses or switches mouse steering; follows sig_MoreFunctions (container
// height 320 / 280) and sig_btnMouse; connects the main window's sig_ptzOnLogicMsgAck to
// slot_ptzOnLogicMsgAck. GUI thread only.
class CPTZwnd : public QWidget
{
    Q_OBJECT
public:
    CPTZwnd(int page, QWidget *parent = nullptr);
    ~CPTZwnd() override;

    void SyncToWindow(int window);
    void ToggleMouseButton();

    int Page() const { return m_nPage; }
    CToollistdialog *TourDialog() const { return m_pTourDialog; }
    // Everything after the first blank of the text; empty without a blank.
    static QString TextAfterFirstBlank(const QString &text);

    // The form, for the page's style sheet and for tests.
    CPTZwndClass ui;

signals:
    void sig_MoreFunctions();
    void sig_btnMouse();

public slots:
    void slot_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t &reply);

private slots:
    void slot_btnClicked(int nCommand, int nStop);
    void slot_btnDecInc();
    void slot_SpeedValueChange(int nValue);
    void StepValueChanged(int nValue);
    void btnMoreFunctions_click();
    void comFunlistChanged(int index);
    void btnPanstart_click();
    void btnScanleft_click();
    void btnScanright_click();
    void btnScanstart_click();
    void btnPattenset_click();
    void btnPattenstart_click();
    void btnOpenAux_click();
    void btnAutoFous_click();
    void lineAuxChange(const QString &text);
    // Presets and cruises.
    void comPrewsetChanged(int index);
    void comPrewset2Changed(int index);
    void btnPrewsetLocate_click();
    void btnPrewsetSet_click();
    void btnPrewsetBack_click();
    void btnPrewsetSave_click();
    void btnPrewsetDelete_click();
    void comTourChanged(int index);
    void btnTourstart_click();
    void btnTourCruise_click();
    void slot_comTourIDChanged(int id);
    void slot_upTourname(int index, const QString &name);

private:
    void EnableControls(bool enable, int fac);
    // Unchecks the five function toggles and unmarks the pad's centre.
    void ClearFunctionToggles();
    void SetPresetMode(bool edit);
    void RefreshPresetList(int window);
    void SetPresetItemText(const PtzPresetPoint &entry);
    void LabelAllPresetsBare();
    // Posts 253 or 254 for the preset chosen in edit mode; false without live video.
    void PostPresetRequest(int msgId);

    CToollistdialog *m_pTourDialog = nullptr;
    int m_nPage = 0;
};
