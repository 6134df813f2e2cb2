#pragma once

#include <QLineEdit>
#include <QPointer>

class QPushButton;

// A path field whose path is chosen with the browse button laid over its right end. The button is
// a sibling (a child of the field's parent, following the field to a new parent); a choice
// replaces the text (and emits textChanged). The choosers go through CDialogSeam. The field takes
// no keyboard focus. GUI thread only.
class CFileLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum { WAV_FILE = 1, XML_FILE = 2 };

    explicit CFileLineEdit(QWidget *parent = nullptr);
    ~CFileLineEdit() override;

    // What the button chooses: 1 a ".wav" file, 2 an ".xml" file; any other value a file of the
    // filter "*.bin;;*.*" when openBinFile is set, else a folder.
    int fileType = 0;
    bool openBinFile = false;

    QPushButton *browseButton() const { return m_button; }

public slots:
    void button_click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeButton();

    QPointer<QPushButton> m_button;
};
