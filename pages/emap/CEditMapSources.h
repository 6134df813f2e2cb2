#pragma once

#include "widgets/CTitleDialog.h"

class QLineEdit;
class QPushButton;
class QTextEdit;

// The add-picture dialog: a picture file, its name and description. OK copies the file into the
// map folder; the caller then reads the three texts.
class CEditMapSources : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CEditMapSources(QWidget *parent = nullptr);

    // A chosen or dropped file: a "file:" URL is taken as the local path it names.
    void setPicturePath(const QString &path);
    QLineEdit *pathEdit() const { return m_filepath; }
    QLineEdit *nameEdit() const { return m_mapName; }
    QTextEdit *descriptionEdit() const { return m_description; }

    QString m_picturePath;
    QString m_pictureName;
    QString m_pictureDesc;

public slots:
    void on_ok_clicked();
    void on_cancel_clicked();
    void on_browse_clicked();

private:
    QLineEdit *m_filepath;
    QLineEdit *m_mapName;
    QTextEdit *m_description;
};
