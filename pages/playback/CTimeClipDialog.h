#pragma once

#include "SDK/common/QuvoSdk.h"
#include "widgets/CTitleDialog.h"

#include "ui_CTimeClipDialog.h"

// Asks for the start and end time of day of a span to download from a window that plays by time.
// The caller fills clipFile (device, channel, start and end time, size 0) before exec and reads it
// back after acceptance; the span always lies on the day of clipFile's start time. GUI thread.
class CTimeClipDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CTimeClipDialog(QWidget *parent = nullptr);
    ~CTimeClipDialog() override;

    Ui::CTimeClipDialog form;
    VG_Record_File_Info clipFile;

public slots:
    void btnDownSeleted_click();
};
