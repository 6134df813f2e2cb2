/*
 * A save dialog that adds the default suffix to the typed name before accepting, in the case that
 * the dialog's own suffix rule skips: a dot in a folder part of the path.
 */
#include "widgets/CSaveFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

CSaveFileDialog::CSaveFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter, const QString &suffix)
    : QFileDialog(parent, caption, directory, filter)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setDefaultSuffix(suffix);
}

QString CSaveFileDialog::WithSuffix(const QString &path, const QString &suffix)
{
    // Takes the last path part. 'logs/run' yields 'run', which has no dot, so with suffix 'txt' it
    // becomes 'logs/run.txt'. 'a/' yields an empty name and is returned unchanged.
    const QString name = path.section(QLatin1Char('/'), -1);
    if (suffix.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}

void CSaveFileDialog::accept()
{
    // Finds the file name field by its object name. Without that field, typed is empty and nothing
    // is changed.
    auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text() : QString();
    // Only what the dialog's rule passes over: a dot before the last '/', several quoted names aside.
    const QString suffixed = WithSuffix(typed, defaultSuffix());
    if (suffixed != typed && typed.contains(QLatin1Char('.')) && !typed.contains(QLatin1Char('"'))) {
        QString path = typed;
        // A leading '~/' is expanded so that the folder check looks at the real path.
        if (path.startsWith(QStringLiteral("~/")))
            path = QDir::homePath() + path.mid(1);
        // A folder typed to be opened stays a folder.
        if (!QFileInfo(directory().filePath(path)).isDir())
            edit->setText(suffixed);
    }
    QFileDialog::accept();
}
