#pragma once

#include <QString>

// What the operator is told when a store's file cannot be written, in the program's language.
namespace SaveTroubleText {
// `trouble` one of SaveTroubleNotice::Trouble, with the file's path.
QString Text(int trouble, const QString &path);
// At the program's end, when what could not be written is lost with it.
QString LostAtClose(const QString &path);
// The last pages (initial page "Resume last page") and the live windows, when the end cannot write them.
QString PagesLostAtClose(const QString &path);
QString WindowsLostAtClose(const QString &path);
}
