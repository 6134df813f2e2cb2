#pragma once

#include <QFileDialog>

// Qt's own save dialog with its default suffix added to every name typed without one. The dialog
// adds it only when the typed text holds no dot at all, so a path through a folder with a dot
// ("backups.2026/name") left the name bare and asked about the bare name, not the file written.
class CSaveFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    CSaveFileDialog(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                    const QString &suffix);

    // `path` with `.suffix` added when its file name has no dot (and a suffix is given).
    static QString WithSuffix(const QString &path, const QString &suffix);

public slots:
    void accept() override;
};
