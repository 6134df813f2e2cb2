#pragma once

#include <QLineEdit>

class QToolButton;

// A path field with a browse button at its right edge. Mode 0 chooses a folder, 1 a wav file,
// 2 an xml file; a choice replaces the text (and emits textChanged). The choosers go through
// CDialogSeam. GUI thread only.
class CFileLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum Mode { FOLDER = 0, WAV_FILE = 1, XML_FILE = 2 };

    explicit CFileLineEdit(QWidget *parent = nullptr);
    ~CFileLineEdit() override;

    void setMode(int mode) { m_nMode = mode; }
    int mode() const { return m_nMode; }
    QToolButton *browseButton() const { return m_btnBrowse; }

public slots:
    void slot_browse();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_nMode = FOLDER;
    QToolButton *m_btnBrowse;
};
