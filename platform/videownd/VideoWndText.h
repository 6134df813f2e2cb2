#pragma once

#include <QHash>
#include <QString>

// The grid's own texts (tool tips), read from the [String] section of the program's language
// file under keys "VideoWnd.<English text>"; a missing key or file gives the English text.
// Loaded once in the GUI thread before any grid exists.
class VideoWndText
{
public:
    static void Load(const QString &languageFile);
    static QString Get(const char *english);

private:
    static QHash<QString, QString> &Table();
};
