#pragma once

#include "widgets/CTitleDialog.h"

class QLabel;

// The About box: the program icon and up to six lines of product information from the "About"
// group of "Config.ini"; a line without a value is hidden. GUI thread only.
class CAboutDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget *parent = nullptr);
    ~CAboutDialog() override;

    // The six lines in order: Name, Version, RealseData, Email, Home, Contact.
    enum { LineCount = 6 };
    QWidget *lineWidget(int line) const { return m_lines[line]; }
    QLabel *captionLabel(int line) const { return m_captions[line]; }
    QLabel *valueLabel(int line) const { return m_values[line]; }

private:
    QWidget *m_lines[LineCount] = {};
    QLabel *m_captions[LineCount] = {};
    QLabel *m_values[LineCount] = {};
    QLabel *m_labIcon = nullptr;
};
