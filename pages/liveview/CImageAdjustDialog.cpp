/*
 * Builds the image-adjustment dialog in code and ties its four sliders to the live-view
 * controller. Every value change sends all four current slider values through Send to
 * CRealPlayHandle::SetImageParam, which names no window here. LoadWindowColor either asks the
 * controller for a window's values, which come back through slot_SetColorPose, or shows neutral
 * values under signal blockers. Reset moves every slider to 64 and then sends the neutral set once
 * more.
 */
#include "pages/liveview/CImageAdjustDialog.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "video/CRealPlayHandle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// The middle of the sliders' 1 to 128 range, used for new sliders, for Reset and for windows
// without video.
const int kNeutral = 64;

QSlider *NewSlider(QWidget *parent, const char *name)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setMinimumHeight(23);
    // QSlider clamps any value set outside 1 to 128, including the values passed to
    // slot_SetColorPose.
    slider->setRange(1, 128);
    slider->setValue(kNeutral);
    return slider;
}

QLabel *NewLabel(QWidget *parent, const char *name, const char *key)
{
    auto *label = new QLabel(Tr(key), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(23);
    return label;
}
} // namespace

CImageAdjustDialog::CImageAdjustDialog(int pageIndex, QWidget *parent)
    : CTitleDialog(parent, true), m_nPageIndex(pageIndex)
{
    // The form is created without a parent and is reparented when the base dialog's content layout
    // adds it below.
    auto *form = new QDialog;
    form->resize(311, 178);
    auto *outer = new QHBoxLayout(form);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(form);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto *vertical = new QVBoxLayout(central);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(6);
    vertical->setContentsMargins(11, 11, 11, 11);
    auto *rows = new QFormLayout;
    rows->setObjectName(QStringLiteral("formLayout"));
    rows->setSpacing(6);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_sldBrightness = NewSlider(central, "sldBrightness");
    m_sldHue = NewSlider(central, "sldhue");
    m_sldContrast = NewSlider(central, "sldContrast");
    m_sldSaturation = NewSlider(central, "sldSaturation");
    rows->addRow(NewLabel(central, "labBrightness", "LiveView.Brightness"), m_sldBrightness);
    rows->addRow(NewLabel(central, "labhue", "LiveView.Hue"), m_sldHue);
    rows->addRow(NewLabel(central, "labContrast", "LiveView.Contrast"), m_sldContrast);
    rows->addRow(NewLabel(central, "labSaturation", "LiveView.Saturation"), m_sldSaturation);
    vertical->addLayout(rows);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnReset = new QPushButton(Tr("LiveView.Reset"), central);
    m_btnReset->setObjectName(QStringLiteral("btnReset"));
    m_btnReset->setMinimumSize(75, 23);
    m_btnQuit = new QPushButton(Tr("LiveView.Quit"), central);
    m_btnQuit->setObjectName(QStringLiteral("btnQuit"));
    m_btnQuit->setMinimumSize(75, 23);
    buttons->addWidget(m_btnReset);
    buttons->addWidget(m_btnQuit);
    vertical->addLayout(buttons);
    contentLayout->addWidget(form);
    setTitle(Tr("LiveView.Image Adjust"));
    // The sliders' values are on the device already: Return closes, and never resets them.
    setDefaultButton(m_btnQuit);

    // After the values are set: construction sends nothing.
    connect(m_sldBrightness, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_ColorChanged);
    connect(m_sldHue, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_HueChanged);
    connect(m_sldContrast, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_ContrastChanged);
    connect(m_sldSaturation, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_SaturationChanged);
    connect(m_btnReset, &QPushButton::clicked, this, &CImageAdjustDialog::slot_btnResetclick);
    connect(m_btnQuit, &QPushButton::clicked, this, &CImageAdjustDialog::slot_btnQuitclick);
}

CImageAdjustDialog::~CImageAdjustDialog() = default;

// Rows are laid out as brightness, hue, contrast, saturation, but this call takes brightness,
// contrast, saturation, hue, so each slot reorders the values.
void CImageAdjustDialog::Send(int brightness, int contrast, int saturation, int hue)
{
    CRealPlayHandle::GetInstance()->SetImageParam(brightness, contrast, saturation, hue);
}

void CImageAdjustDialog::slot_ColorChanged(int value)
{
    // The other three sliders supply their current values unchanged; only brightness takes the new
    // value.
    Send(value, m_sldContrast->value(), m_sldSaturation->value(), m_sldHue->value());
}

void CImageAdjustDialog::slot_ContrastChanged(int value)
{
    Send(m_sldBrightness->value(), value, m_sldSaturation->value(), m_sldHue->value());
}

void CImageAdjustDialog::slot_SaturationChanged(int value)
{
    Send(m_sldBrightness->value(), m_sldContrast->value(), value, m_sldHue->value());
}

void CImageAdjustDialog::slot_HueChanged(int value)
{
    Send(m_sldBrightness->value(), m_sldContrast->value(), m_sldSaturation->value(), value);
}

void CImageAdjustDialog::slot_btnResetclick()
{
    // Each setValue that changes a slider fires its slot and sends an intermediate set; the final
    // Send still goes out when every slider already stood at 64 and nothing fired.
    m_sldBrightness->setValue(kNeutral);
    m_sldHue->setValue(kNeutral);
    m_sldContrast->setValue(kNeutral);
    m_sldSaturation->setValue(kNeutral);
    Send(kNeutral, kNeutral, kNeutral, kNeutral);
}

void CImageAdjustDialog::slot_btnQuitclick()
{
    close();
}

void CImageAdjustDialog::slot_SetColorPose(int nlight, int nContrast, int nsaturation, int nHue)
{
    // Signals are not blocked here, so each slider whose value actually changes sends a full set
    // through Send, built from the sliders updated so far.
    m_sldBrightness->setValue(nlight);
    m_sldContrast->setValue(nContrast);
    m_sldSaturation->setValue(nsaturation);
    m_sldHue->setValue(nHue);
}

void CImageAdjustDialog::LoadWindowColor(int index)
{
    CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPreviewWnd(m_nPageIndex, index);
    // An index with no window record leaves the sliders as they are.
    if (!wnd)
        return;
    if (wnd->m_nPlayState == 1) {
        // The sliders are not set here; the values reach them only through slot_SetColorPose.
        CRealPlayHandle::GetInstance()->GetImageParam(wnd);
        return;
    }
    // No picture to ask about: neutral values, without sending them anywhere.
    const QSignalBlocker b1(m_sldBrightness), b2(m_sldHue), b3(m_sldContrast), b4(m_sldSaturation);
    // The blockers are released at the end of the function, after all four sliders stand at 64.
    m_sldBrightness->setValue(kNeutral);
    m_sldHue->setValue(kNeutral);
    m_sldContrast->setValue(kNeutral);
    m_sldSaturation->setValue(kNeutral);
}
