#pragma once

#include "widgets/CTitleDialog.h"

class QSlider;
class QPushButton;

// Brightness, hue, contrast and saturation of the video in a live window. Each live page owns
// one; every slider movement goes at once to the active window of the current live page through
// the live-view controller, and the device's values come back through slot_SetColorPose.
class CImageAdjustDialog : public CTitleDialog
{
    Q_OBJECT
public:
    CImageAdjustDialog(int pageIndex, QWidget *parent = nullptr);
    ~CImageAdjustDialog() override;

    // Prepares the dialog for one window of the page: asks the device for its values when the
    // window shows video, else shows 64 on all four sliders.
    void LoadWindowColor(int index);

    QSlider *Brightness() const { return m_sldBrightness; }
    QSlider *Hue() const { return m_sldHue; }
    QSlider *Contrast() const { return m_sldContrast; }
    QSlider *Saturation() const { return m_sldSaturation; }

public slots:
    void slot_ColorChanged(int value);
    void slot_ContrastChanged(int value);
    void slot_SaturationChanged(int value);
    void slot_HueChanged(int value);
    void slot_btnResetclick();
    void slot_btnQuitclick();
    void slot_SetColorPose(int nlight, int nContrast, int nsaturation, int nHue);

private:
    void Send(int brightness, int contrast, int saturation, int hue);

    const int m_nPageIndex;
    QSlider *m_sldBrightness = nullptr;
    QSlider *m_sldHue = nullptr;
    QSlider *m_sldContrast = nullptr;
    QSlider *m_sldSaturation = nullptr;
    QPushButton *m_btnReset = nullptr;
    QPushButton *m_btnQuit = nullptr;
};
