/*
 * Drives pan, tilt, zoom and the extra camera functions for the active live window of one page.
 * The direction pad and the lens buttons send a command plus a start/stop flag through
 * CRealPlayHandle::PtzControl with only the page index. Preset number, tour number, speed and aux
 * number go into CAppContext, not into the command. Preset save and delete are posted as logic
 * messages, and their acknowledgements come back through slot_ptzOnLogicMsgAck, which refreshes
 * preset labels, forwards tour replies to the cruise dialog and resets the function toggles from
 * CDataCenter's PTZ state. SyncToWindow does that same reset when the active window changes.
 */
#include "pages/liveview/CPTZwnd.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CToollistdialog.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CPTZButtons.h"
#include "widgets/CPushButton.h"
#include "widgets/ComboRows.h"
#include "widgets/InformationBox.h"

#include <QRegularExpressionValidator>
#include <cstring>
#include <memory>

namespace {

// Row counts of the preset, tour and pattern combos, and the dwell time sent with every preset
// save.
enum { PRESET_ENTRIES = 128, TOUR_ENTRIES = 8, PATTERN_ENTRIES = 5, PRESET_DWELL = 10 };
// Adapter id whose devices have no function pages, and the one whose presets carry names.
enum { FAC_NO_FUNCTIONS = 1, FAC_NAMED_PRESETS = 2 };

CAppContext *Context()
{
    return CAppContext::GetInstance();
}

// Row i holds the number i + 1, so a row index plus one is the preset, tour or pattern number.
void FillNumbers(QComboBox *combo, int count)
{
    for (int i = 1; i <= count; ++i)
        AddComboRow(combo, QString::number(i));
}

// The active window of a page when it shows live video; null otherwise.
CPlayWndInfo *LiveActiveWindow(int page)
{
    // A negative index means the page has no active window.
    const int window = Context()->m_nActiveWnd[page];
    if (window < 0)
        return nullptr;
    CPlayWndInfo *wnd = Context()->GetPreviewWnd(page, window);
    // A window in any mode other than 1 counts as no window.
    return wnd && wnd->m_nMode == 1 ? wnd : nullptr;
}

} // namespace

// A page outside 0..3 becomes 0, so page-indexed arrays such as m_nPtzSpeed stay in range; for
// example, page 7 uses slot 0.
CPTZwnd::CPTZwnd(int page, QWidget *parent) : QWidget(parent), m_nPage(page >= 0 && page < 4 ? page : 0)
{
    ui.setupUi(this);

    ui.btnMoreFunctions->setText(Tr("LiveView.More Functions"));
    ui.btnicon->setCheckable(true);
    ui.FunWidget->hide();
    ui.comFunlist->hide();

    ui.btnMouse->setToolTip(Tr("LiveView.Mouse Simulator"));
    ui.btnZoomInc->setToolTip(Tr("LiveView.Zoom+"));
    ui.btnZoomDec->setToolTip(Tr("LiveView.Zoom-"));
    ui.btnFocusInc->setToolTip(Tr("LiveView.Focus+"));
    ui.btnFocusDec->setToolTip(Tr("LiveView.Focus-"));
    ui.btnApertureInc->setToolTip(Tr("LiveView.Aperture+"));
    ui.btnApertureDec->setToolTip(Tr("LiveView.Aperture-"));
    ui.labStep->setText(Tr("LiveView.Step"));

    // The value range 1..8 is both the speed stored for the page and the speed sent with a preset
    // save.
    ui.StepSlider->setMaximum(8);
    ui.StepSlider->setMinimum(1);
    ui.StepSlider->setSingleStep(1);
    ui.StepSlider->setValue(1);

    // The row order must match the order of FunWidget's pages, because comFunlistChanged shows the
    // page with the same index.
    for (const char *key : {"LiveView.Prewset point", "LiveView.Tour", "LiveView.Pan", "LiveView.Scan",
                            "LiveView.Patten", "LiveView.Aux", "LiveView.Auto Fous"})
        AddComboRow(ui.comFunlist, Tr(key));
    ui.comFunlist->setCurrentIndex(0);
    ui.FunWidget->setCurrentIndex(0);

    // The nine pad buttons each report their own command and stop flag, which are forwarded
    // unchanged.
    for (CPushButton *button : {ui.btnptz->m_pBtnUp, ui.btnptz->m_pBtnUpRight, ui.btnptz->m_pBtnUpLeft,
                                ui.btnptz->m_pBtnRight, ui.btnptz->m_pBtnDown, ui.btnptz->m_pBtnDownLeft,
                                ui.btnptz->m_pBtnDownRight, ui.btnptz->m_pBtnLeft, ui.btnptz->m_pBtnCenter})
        connect(button, &CPushButton::sig_btnClick, this, &CPTZwnd::slot_btnClicked);
    // Each lens button is connected to both pressed and released. slot_btnDecInc tells the two
    // apart by isDown.
    for (QPushButton *lens :
         {ui.btnZoomDec, ui.btnZoomInc, ui.btnApertureDec, ui.btnApertureInc, ui.btnFocusDec, ui.btnFocusInc}) {
        connect(lens, &QPushButton::pressed, this, &CPTZwnd::slot_btnDecInc);
        connect(lens, &QPushButton::released, this, &CPTZwnd::slot_btnDecInc);
    }
    // valueChanged has a second connection below, to StepValueChanged, which updates the tooltip.
    connect(ui.StepSlider, &QSlider::valueChanged, this, &CPTZwnd::slot_SpeedValueChange);

    // These two fields are not kept per page, so building any panel resets the selection shared by
    // all pages to the first row.
    Context()->m_nPtzPreset = 1;
    Context()->m_nPtzTour = 1;

    // Presets.
    FillNumbers(ui.comPrewset, PRESET_ENTRIES);
    FillNumbers(ui.comPrewset2, PRESET_ENTRIES);
    ui.btnPrewsetLocate->setToolTip(Tr("LiveView.Locate"));
    ui.btnPrewsetSet->setToolTip(Tr("LiveView.Set preset"));
    ui.btnPrewsetBack->setToolTip(Tr("LiveView.Back"));
    ui.btnPrewsetSave->setToolTip(Tr("LiveView.Save"));
    ui.btnPrewsetDelete->setToolTip(Tr("LiveView.Delete"));
    // The panel starts in browse mode.
    SetPresetMode(false);
    ui.linePrewset->setPlaceholderText(Tr("LiveView.Enter preset name"));
    connect(ui.btnPrewsetLocate, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetLocate_click);
    connect(ui.btnPrewsetSet, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetSet_click);
    connect(ui.btnPrewsetBack, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetBack_click);
    connect(ui.btnPrewsetDelete, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetDelete_click);
    connect(ui.btnPrewsetSave, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetSave_click);
    connect(ui.comPrewset, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPTZwnd::comPrewsetChanged);
    connect(ui.comPrewset2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPTZwnd::comPrewset2Changed);

    // Cruises and their dialog, which lives beside the panel, not in it.
    FillNumbers(ui.comTour, TOUR_ENTRIES);
    ui.btnTourstart->setCheckable(true);
    ui.btnTourstart->setToolTip(Tr("LiveView.start"));
    ui.btnTourCruise->setToolTip(Tr("LiveView.Cruise config"));
    // The dialog has no Qt parent, so the destructor deletes it.
    m_pTourDialog = new CToollistdialog(m_nPage);
    m_pTourDialog->resize(468, 387);
    m_pTourDialog->setModal(true);
    connect(ui.comTour, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPTZwnd::comTourChanged);
    connect(m_pTourDialog, &CToollistdialog::sig_comTourIDChanged, this, &CPTZwnd::slot_comTourIDChanged);
    connect(m_pTourDialog, &CToollistdialog::sig_upTourname, this, &CPTZwnd::slot_upTourname);
    connect(ui.btnTourstart, &QPushButton::clicked, this, &CPTZwnd::btnTourstart_click);
    connect(ui.btnTourCruise, &QPushButton::clicked, this, &CPTZwnd::btnTourCruise_click);

    ui.btnPanstart->setToolTip(Tr("LiveView.Pan start"));
    ui.btnPanstart->setCheckable(true);
    connect(ui.btnPanstart, &QPushButton::clicked, this, &CPTZwnd::btnPanstart_click);

    ui.btnScanleft->setToolTip(Tr("LiveView.Set left"));
    ui.btnScanright->setToolTip(Tr("LiveView.Set right"));
    ui.btnScanstart->setToolTip(Tr("LiveView.Scan start"));
    for (QPushButton *b : {ui.btnScanleft, ui.btnScanright, ui.btnScanstart})
        b->setCheckable(true);
    connect(ui.btnScanleft, &QPushButton::clicked, this, &CPTZwnd::btnScanleft_click);
    connect(ui.btnScanright, &QPushButton::clicked, this, &CPTZwnd::btnScanright_click);
    connect(ui.btnScanstart, &QPushButton::clicked, this, &CPTZwnd::btnScanstart_click);

    FillNumbers(ui.comPatten, PATTERN_ENTRIES);
    ui.btnPattenset->setToolTip(Tr("LiveView.Start Set Patten"));
    ui.btnPattenstart->setToolTip(Tr("LiveView.Start Patten"));
    ui.btnPattenset->setCheckable(true);
    ui.btnPattenstart->setCheckable(true);
    connect(ui.btnPattenset, &QPushButton::clicked, this, &CPTZwnd::btnPattenset_click);
    connect(ui.btnPattenstart, &QPushButton::clicked, this, &CPTZwnd::btnPattenstart_click);

    ui.labAuxOrder->setText(Tr("LiveView.Aux Order"));
    ui.btnOpenAux->setToolTip(Tr("LiveView.Open Aux"));
    ui.btnOpenAux->setCheckable(true);
    // The validator allows only digits. An empty text is still possible and gives aux number 0.
    ui.lineAuxOrder->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), ui.lineAuxOrder));
    connect(ui.lineAuxOrder, &QLineEdit::textChanged, this, &CPTZwnd::lineAuxChange);
    connect(ui.btnOpenAux, &QPushButton::clicked, this, &CPTZwnd::btnOpenAux_click);

    ui.btnAutoFous->setToolTip(Tr("LiveView.Auto Fous"));
    connect(ui.btnAutoFous, &QPushButton::clicked, this, &CPTZwnd::btnAutoFous_click);

    ui.btnMouse->setCheckable(true);
    connect(ui.comFunlist, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPTZwnd::comFunlistChanged);
    connect(ui.StepSlider, &QSlider::valueChanged, this, &CPTZwnd::StepValueChanged);
    connect(ui.btnMoreFunctions, &QPushButton::clicked, this, &CPTZwnd::btnMoreFunctions_click);
    // The text button and the icon button share one slot. The icon's check state decides
    // visibility.
    connect(ui.btnicon, &QPushButton::clicked, this, &CPTZwnd::btnMoreFunctions_click);
    connect(ui.btnMouse, &QPushButton::clicked, this, &CPTZwnd::sig_btnMouse);
}

CPTZwnd::~CPTZwnd()
{
    delete m_pTourDialog;
}

// Returns everything after the first blank, or an empty string when there is none. For example, "3
// Gate A" gives "Gate A" and "3" gives "".
QString CPTZwnd::TextAfterFirstBlank(const QString &text)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : text.mid(blank + 1);
}

// The flag is 0 to start a motion and 1 to stop it. The last argument is always 0 here.
void CPTZwnd::slot_btnClicked(int nCommand, int nStop)
{
    CRealPlayHandle::GetInstance()->PtzControl(m_nPage, nCommand, nStop, 0);
}

// Maps the button's place in the list onto consecutive command ids starting at PTZ_ZOOM_IN. For
// example, btnFocusDec at index 3 sends PTZ_ZOOM_IN + 3, with 0 while held and 1 on release. This
// relies on the six commands being numbered in this order.
void CPTZwnd::slot_btnDecInc()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    const QList<QPushButton *> order = {ui.btnZoomInc,  ui.btnZoomDec,     ui.btnFocusInc,
                                        ui.btnFocusDec, ui.btnApertureInc, ui.btnApertureDec};
    const int index = order.indexOf(button);
    if (index < 0)
        return;
    slot_btnClicked(PTZ_ZOOM_IN + index, button->isDown() ? 0 : 1);
}

void CPTZwnd::slot_SpeedValueChange(int nValue)
{
    Context()->m_nPtzSpeed[m_nPage] = nValue;
}

void CPTZwnd::StepValueChanged(int nValue)
{
    ui.StepSlider->setToolTip(QString::number(nValue));
}

// A click on btnicon has already toggled it. A click on the text button toggles btnicon here, so
// btnicon alone holds the shown/hidden state.
void CPTZwnd::btnMoreFunctions_click()
{
    if (sender() == ui.btnMoreFunctions)
        ui.btnicon->setChecked(!ui.btnicon->isChecked());
    const bool show = ui.btnicon->isChecked();
    ui.FunWidget->setVisible(show);
    ui.comFunlist->setVisible(show);
    emit sig_MoreFunctions();
}

void CPTZwnd::comFunlistChanged(int index)
{
    ui.FunWidget->setCurrentIndex(index);
}

// Each click, on or off, sends command 40 with flag 0. The check state only changes the tooltip
// and the lock on the function list.
void CPTZwnd::btnPanstart_click()
{
    const bool on = ui.btnPanstart->isChecked();
    ui.btnPanstart->setToolTip(Tr(on ? "LiveView.Pan stop" : "LiveView.Pan start"));
    ui.comFunlist->setEnabled(!on);
    slot_btnClicked(40, 0);
}

void CPTZwnd::btnScanleft_click()
{
    // The left limit cannot be withdrawn once the right one is set.
    if (!ui.btnScanleft->isChecked() && ui.btnScanright->isChecked()) {
        ui.btnScanleft->setChecked(true);
        return;
    }
    // Command 42 is sent only when the limit button ends up checked. Unchecking it sends nothing.
    if (ui.btnScanleft->isChecked())
        slot_btnClicked(42, 0);
}

void CPTZwnd::btnScanright_click()
{
    // The right limit comes after the left one.
    if (ui.btnScanright->isChecked() && !ui.btnScanleft->isChecked()) {
        ui.btnScanright->setChecked(false);
        return;
    }
    // Command 43 is sent only when the right limit is accepted as checked.
    if (ui.btnScanright->isChecked())
        slot_btnClicked(43, 0);
}

void CPTZwnd::btnScanstart_click()
{
    // While a scan runs, the function list and both limit buttons are locked. Starting sends 44
    // with flag 0, and stopping sends it with flag 1.
    const bool on = ui.btnScanstart->isChecked();
    ui.btnScanstart->setToolTip(Tr(on ? "LiveView.Scan stop" : "LiveView.Scan start"));
    for (QWidget *w : {static_cast<QWidget *>(ui.comFunlist), static_cast<QWidget *>(ui.btnScanleft),
                       static_cast<QWidget *>(ui.btnScanright)})
        w->setEnabled(!on);
    slot_btnClicked(44, on ? 0 : 1);
}

void CPTZwnd::btnPattenset_click()
{
    // Recording a pattern sends 46 on and 47 off, and locks the pattern number and the start
    // button meanwhile.
    const bool on = ui.btnPattenset->isChecked();
    ui.btnPattenset->setToolTip(Tr(on ? "LiveView.Stop Set Patten" : "LiveView.Start Set Patten"));
    for (QWidget *w : {static_cast<QWidget *>(ui.comFunlist), static_cast<QWidget *>(ui.comPatten),
                       static_cast<QWidget *>(ui.btnPattenstart)})
        w->setEnabled(!on);
    slot_btnClicked(on ? 46 : 47, 0);
}

void CPTZwnd::btnPattenstart_click()
{
    // Running a pattern sends 48 with flag 0 to start and 1 to stop, and locks the pattern choice
    // while it runs.
    const bool on = ui.btnPattenstart->isChecked();
    ui.btnPattenstart->setToolTip(Tr(on ? "LiveView.Stop Patten" : "LiveView.Start Patten"));
    ui.comFunlist->setEnabled(!on);
    ui.comPatten->setEnabled(!on);
    slot_btnClicked(48, on ? 0 : 1);
}

void CPTZwnd::lineAuxChange(const QString &text)
{
    bool ok = false;
    // Text that is empty or does not parse, such as a number too large for int, stores 0. For
    // example, "12" stores 12.
    const int number = text.toInt(&ok);
    Context()->m_nPtzAux = ok ? number : 0;
}

void CPTZwnd::btnOpenAux_click()
{
    if (ui.lineAuxOrder->text().isEmpty()) {
        // Nothing is switched, so the button must not stay checked.
        ui.btnOpenAux->setChecked(false);
        InformationBox::Show(Tr("LiveView.Please input a command number!"));
        return;
    }
    // The aux number itself is read from CAppContext; command 15 carries only the on/off flag.
    const bool on = ui.btnOpenAux->isChecked();
    ui.btnOpenAux->setToolTip(Tr(on ? "LiveView.Close Aux" : "LiveView.Open Aux"));
    ui.comFunlist->setEnabled(!on);
    ui.lineAuxOrder->setEnabled(!on);
    slot_btnClicked(15, on ? 0 : 1);
}

void CPTZwnd::btnAutoFous_click()
{
    slot_btnClicked(PTZ_CENTER_2, 0);
}

// FAC_NO_FUNCTIONS keeps the function page disabled even when everything else is enabled. For
// example, enable true with fac 1 enables the pad and lens buttons, but not FunWidget.
void CPTZwnd::EnableControls(bool enable, int fac)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui.btnMouse), static_cast<QWidget *>(ui.btnptz), static_cast<QWidget *>(ui.btnZoomInc),
          static_cast<QWidget *>(ui.btnZoomDec), static_cast<QWidget *>(ui.btnFocusInc),
          static_cast<QWidget *>(ui.btnFocusDec), static_cast<QWidget *>(ui.btnApertureInc),
          static_cast<QWidget *>(ui.btnApertureDec), static_cast<QWidget *>(ui.btnMoreFunctions)})
        w->setEnabled(enable);
    ui.FunWidget->setEnabled(fac == FAC_NO_FUNCTIONS ? false : enable);
}

void CPTZwnd::ClearFunctionToggles()
{
    // The pad's center button is reset through emitChecked; SyncToWindow uses it to show auto pan.
    for (QPushButton *b : {ui.btnTourstart, ui.btnPanstart, ui.btnPattenstart, ui.btnScanstart, ui.btnOpenAux})
        b->setChecked(false);
    ui.btnptz->m_pBtnCenter->emitChecked(false);
}

// A missing window leaves the panel as it is. A window that is not live disables the controls and
// clears the toggles.
void CPTZwnd::SyncToWindow(int window)
{
    CPlayWndInfo *wnd = Context()->GetPreviewWnd(m_nPage, window);
    if (!wnd)
        return;
    if (wnd->m_nMode != 1) {
        EnableControls(false, 0);
        ClearFunctionToggles();
        return;
    }
    // The device is looked up only inside this block, just long enough to read its adapter id.
    int fac = FAC_NAMED_PRESETS; // a device gone from the model counts as one with every page
    {
        CDeviceRef device(wnd->m_nDeviceId);
        if (device)
            fac = device->DevFac;
    }
    EnableControls(true, fac);
    PtzState state;
    // GetPtzState returns 0 when a state is stored for the device and channel.
    const bool found =
        CDataCenter::GetInstance()->GetPtzState(CDataCenter::PtzKey(wnd->m_nDeviceId, wnd->m_nChannel), &state) == 0;
    // Toggles are cleared first, so only the stored mode and aux state are switched back on, and
    // none are when no state is stored.
    ClearFunctionToggles();
    if (found) {
        switch (state.mode) {
        case PtzState::MODE_SCAN: ui.btnScanstart->setChecked(true); break;
        case PtzState::MODE_PATTERN: ui.btnPattenstart->setChecked(true); break;
        case PtzState::MODE_TOUR: ui.btnTourstart->setChecked(true); break;
        case PtzState::MODE_AUTO_PAN: ui.btnptz->m_pBtnCenter->emitChecked(true); break;
        default: break;
        }
        ui.btnOpenAux->setChecked(state.auxOn != 0);
    }
    // The mouse button follows the window's mouse mode, where 1 means on.
    ui.btnMouse->setChecked(wnd->m_nMouseMode == 1);
}

void CPTZwnd::ToggleMouseButton()
{
    ui.btnMouse->setChecked(!ui.btnMouse->isChecked());
}

void CPTZwnd::slot_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t &reply)
{
    const int id = request.msgId;
    // Preset replies refresh the labels only when the reply's device and channel are the source of
    // this page's live active window.
    if (id == MSG_PTZ_GET_PRESET || id == MSG_PTZ_SAVE_PRESET || id == MSG_PTZ_DELETE_PRESET) {
        // The page's own active window, also when another page shows the same channel.
        const CPlayWndInfo *wnd = LiveActiveWindow(m_nPage);
        if (wnd && wnd->IsSource(int(PtzPreset::device(request)), int(PtzPreset::channel(request))))
            RefreshPresetList(wnd->m_nIndex);
    } else if (id == MSG_PTZ_GET_TOUR || id == MSG_PTZ_SET_TOUR || id == MSG_PTZ_UNUSED_257) {
        m_pTourDialog->OnLogicMsgAck(request, reply);
    } else if (id == MSG_PTZ_FUNCTION) {
        // Only the tour, pan, scan and pattern commands listed change the toggles. Other function
        // acknowledgements skip to the unlock check below.
        const int command = int(PtzControl::command(request));
        if (command == PTZ_RUN_TOUR || command == 40 || command == 41 || command == 44 || command == 45 || command == 48
            || command == 49) {
            PtzState state;
            if (CDataCenter::GetInstance()->GetPtzState(
                    CDataCenter::PtzKey(int(PtzControl::device(request)), int(PtzControl::channel(request))), &state)
                != 0) {
                // With no state stored, every function toggle is cleared.
                ClearFunctionToggles();
            } else {
                QPushButton *const toggles[] = {ui.btnScanstart, ui.btnPattenstart, ui.btnTourstart, ui.btnPanstart};
                // Modes 1 to 4 check exactly one of scan, pattern, tour and pan, in that order.
                // Mode 0 unchecks all four. Any other value leaves the toggles as they are.
                if (state.mode >= 0 && state.mode <= 4) {
                    for (int m = 1; m <= 4; ++m)
                        toggles[m - 1]->setChecked(state.mode == m);
                    ui.btnOpenAux->setChecked(false);
                }
            }
        }
    }
    // This runs after every acknowledgement. Once no function is on, the function list and the
    // pattern combo are unlocked again.
    bool anyOn = false;
    for (QPushButton *b : {ui.btnTourstart, ui.btnPanstart, ui.btnPattenstart, ui.btnScanstart, ui.btnOpenAux})
        anyOn = anyOn || b->isChecked();
    if (!anyOn) {
        ui.comFunlist->setEnabled(true);
        ui.comPatten->setEnabled(true);
    }
}

// Presets and cruises.

void CPTZwnd::SetPresetMode(bool edit)
{
    // Browse mode shows the combo with locate and set; edit mode shows the second combo, the name
    // line and back, delete and save. Exactly one of the two groups is visible.
    ui.comPrewset->setVisible(!edit);
    ui.btnPrewsetLocate->setVisible(!edit);
    ui.btnPrewsetSet->setVisible(!edit);
    for (QWidget *w : {static_cast<QWidget *>(ui.comPrewset2), static_cast<QWidget *>(ui.linePrewset),
                       static_cast<QWidget *>(ui.btnPrewsetBack), static_cast<QWidget *>(ui.btnPrewsetDelete),
                       static_cast<QWidget *>(ui.btnPrewsetSave)})
        w->setVisible(edit);
}

void CPTZwnd::comPrewsetChanged(int index)
{
    // The number is stored in a field shared by all pages, not per page.
    Context()->m_nPtzPreset = index + 1;
}

void CPTZwnd::comPrewset2Changed(int index)
{
    // Moving the browse combo here also fires comPrewsetChanged, so the stored preset number
    // follows the edit combo.
    ui.comPrewset->setCurrentIndex(index);
    ui.linePrewset->setText(TextAfterFirstBlank(ui.comPrewset->currentText()));
}

void CPTZwnd::btnPrewsetLocate_click()
{
    // The preset to go to is the number stored in CAppContext by comPrewsetChanged.
    slot_btnClicked(PTZ_GOTO_PRESET, 0);
}

void CPTZwnd::btnPrewsetSet_click()
{
    // Edit mode starts on the same row, with the name part of its label in the name line.
    ui.linePrewset->setText(TextAfterFirstBlank(ui.comPrewset->currentText()));
    ui.comPrewset2->setCurrentIndex(ui.comPrewset->currentIndex());
    SetPresetMode(true);
}

void CPTZwnd::btnPrewsetBack_click()
{
    SetPresetMode(false);
}

void CPTZwnd::btnPrewsetSave_click()
{
    // The browse combo is moved first, because PostPresetRequest reads the preset number from it.
    // The label becomes number, blank and name. For example, row 2 with the name "Gate" becomes "3
    // Gate". This happens before any reply arrives.
    ui.comPrewset->setCurrentIndex(ui.comPrewset2->currentIndex());
    ui.comPrewset->setItemText(ui.comPrewset->currentIndex(),
                               ui.comPrewset2->currentText() + QLatin1Char(' ') + ui.linePrewset->text());
    PostPresetRequest(MSG_PTZ_SAVE_PRESET);
    SetPresetMode(false);
}

void CPTZwnd::btnPrewsetDelete_click()
{
    ui.comPrewset->setCurrentIndex(ui.comPrewset2->currentIndex());
    // The label goes back to the bare number. The request still carries the name line's text.
    ui.comPrewset->setItemText(ui.comPrewset->currentIndex(), ui.comPrewset2->currentText());
    PostPresetRequest(MSG_PTZ_DELETE_PRESET);
    SetPresetMode(false);
}

void CPTZwnd::PostPresetRequest(int msgId)
{
    const CPlayWndInfo *wnd = LiveActiveWindow(m_nPage);
    // Nothing is sent when the page has no live active window.
    if (!wnd)
        return;
    const int preset = ui.comPrewset->currentIndex() + 1;
    // An empty name is sent as the preset number; for example, row 4 sends "5".
    const QString name = ui.linePrewset->text().isEmpty() ? QString::number(preset) : ui.linePrewset->text();
    Inner_Msg_t msg;
    msg.msgId = msgId;
    msg.kind = MSG_KIND_REQUEST;
    PtzPreset::channel(msg) = wnd->m_nChannel;
    PtzPreset::device(msg) = wnd->m_nDeviceId;
    PtzPreset::preset(msg) = preset;
    // Speed and dwell time are filled only for a save.
    if (msgId == MSG_PTZ_SAVE_PRESET) {
        PtzPreset::speed(msg) = ui.StepSlider->value();
        PtzPreset::dwellTime(msg) = PRESET_DWELL;
    }
    // The text area holds 255 bytes; a longer name is cut between characters.
    CopyBounded(msg.text[0], sizeof msg.text[0], name);
    CRealPlayHandle::GetInstance()->PostLogicMsg(&msg);
}

void CPTZwnd::LabelAllPresetsBare()
{
    // Labels every row with its number alone, which drops any name.
    for (int i = 0; i < ui.comPrewset->count(); ++i)
        ui.comPrewset->setItemText(i, QString::number(i + 1));
}

void CPTZwnd::RefreshPresetList(int window)
{
    const CPlayWndInfo *wnd = Context()->GetPreviewWnd(m_nPage, window);
    // A window that is not live, a device gone from the model and an empty list all reset the
    // labels. A device of another adapter, or a list that cannot be read, leaves them untouched.
    if (!wnd || wnd->m_nMode != 1) {
        LabelAllPresetsBare();
        return;
    }
    const std::string key = CDataCenter::PtzKey(wnd->m_nDeviceId, wnd->m_nChannel);
    CDeviceRef device(wnd->m_nDeviceId);
    if (!device) {
        LabelAllPresetsBare();
        return;
    }
    if (device->DevFac != FAC_NAMED_PRESETS)
        return;
    auto list = std::make_unique<PtzPresetList>(); // value-initialised: all zero
    if (!CDataCenter::GetInstance()->GetPtzPresetList(key, list.get()))
        return;
    if (list->count == 0) {
        LabelAllPresetsBare();
        return;
    }
    // Stops at the reported count or at PTZ_MAX_PRESETS, whichever comes first.
    for (uint32_t i = 0; i < list->count && i < PTZ_MAX_PRESETS; ++i)
        SetPresetItemText(list->points[i]);
}

void CPTZwnd::SetPresetItemText(const PtzPresetPoint &entry)
{
    // Preset numbers outside 1..row count are ignored, for example 0 or 200.
    const int n = entry.presetNo;
    if (n < 1 || n > ui.comPrewset->count())
        return;
    // Reads at most the size of the name array, stopping at the first zero byte. For example,
    // preset 5 named "Door" labels row 4 "5 Door", and an empty name labels it "5".
    const QString name = QString::fromUtf8(entry.name, int(strnlen(entry.name, sizeof entry.name)));
    ui.comPrewset->setItemText(n - 1, name.isEmpty() ? QString::number(n) : QStringLiteral("%1 %2").arg(n).arg(name));
}

void CPTZwnd::comTourChanged(int index)
{
    // Like the preset number, the tour number is shared by all pages.
    Context()->m_nPtzTour = index + 1;
}

void CPTZwnd::btnTourstart_click()
{
    // Starting sends PTZ_RUN_TOUR with flag 0 and stopping sends it with flag 1. The tour choice
    // is locked while a tour runs.
    const bool on = ui.btnTourstart->isChecked();
    ui.btnTourstart->setToolTip(Tr(on ? "LiveView.stop" : "LiveView.start"));
    ui.comFunlist->setEnabled(!on);
    ui.comTour->setEnabled(!on);
    slot_btnClicked(PTZ_RUN_TOUR, on ? 0 : 1);
}

void CPTZwnd::btnTourCruise_click()
{
    // The dialog gets the tour row and name even when it is not opened afterwards.
    m_pTourDialog->SelectTour(ui.comTour->currentIndex());
    m_pTourDialog->SetTourName(TextAfterFirstBlank(ui.comTour->currentText()));
    const CPlayWndInfo *wnd = LiveActiveWindow(m_nPage);
    if (!wnd)
        return;
    CDeviceRef device(wnd->m_nDeviceId);
    if (!device)
        return;
    // The dialog opens only for a live active window whose device still exists; exec blocks until
    // it closes.
    m_pTourDialog->SetSource(Context()->m_nActiveWnd[m_nPage], wnd->m_nDeviceId, wnd->m_nChannel);
    m_pTourDialog->exec();
}

void CPTZwnd::slot_comTourIDChanged(int id)
{
    // The dialog's id is used as a row index of the tour combo.
    m_pTourDialog->SetTourName(TextAfterFirstBlank(ui.comTour->itemText(id)));
}

void CPTZwnd::slot_upTourname(int index, const QString &name)
{
    ui.comTour->setCurrentIndex(index);
    // The row is selected first, which also updates the stored tour number. Its label then becomes
    // number, blank and name; for example, index 0 with "Patrol" becomes "1 Patrol".
    ui.comTour->setItemText(index, QString::number(index + 1) + QLatin1Char(' ') + name);
}
