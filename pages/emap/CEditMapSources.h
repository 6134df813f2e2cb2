#pragma once

#include "pages/emap/CMapStore.h"
#include "widgets/CTitleDialog.h"

class CMapPictureCopy;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The add-picture dialog: a picture file, its name and description. The chosen file is checked as
// the map reads pictures (CMapStore::CheckPicture: a regular file, within the size bound, a picture
// of the kind its name gives within the pixel bounds), and the operator told why one is refused.
// OK copies the file into the map folder on a thread of its own (CMapPictureCopy), a progress bar
// showing meanwhile; the dialog is accepted when the copy is whole, and a copy that fails is told
// and leaves nothing. Cancel, or the dialog's end, stops a copy. The caller then reads the texts.
class CEditMapSources : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CEditMapSources(QWidget *parent = nullptr);
    ~CEditMapSources() override;

    // A chosen or dropped file: a "file:" URL is taken as the local path it names.
    void setPicturePath(const QString &path);
    QLineEdit *pathEdit() const { return m_filepath; }
    QLineEdit *nameEdit() const { return m_mapName; }
    QTextEdit *descriptionEdit() const { return m_description; }
    QProgressBar *copyProgress() const { return m_progress; }
    bool copying() const;

    // What the operator is told of a file the map would not show.
    static QString RefusalText(CMapStore::PictureCheck check);

    QString m_picturePath;
    QString m_pictureName;
    QString m_pictureDesc;

public slots:
    void on_ok_clicked();
    void on_cancel_clicked();
    void on_browse_clicked();

private:
    void copied(const CMapStore::Copied &copied);
    void showCopying(bool copying);
    static void tell(const QString &text);

    QLineEdit *m_filepath;
    QLineEdit *m_mapName;
    QTextEdit *m_description;
    QPushButton *m_ok;
    QPushButton *m_browse;
    QProgressBar *m_progress;
    CMapPictureCopy *m_copy;
};
