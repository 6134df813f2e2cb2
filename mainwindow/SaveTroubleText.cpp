/*
 * Builds the operator's translated messages about a store file that cannot be written: one per
 * trouble kind, and three for losses at the program's end.
 */
#include "mainwindow/SaveTroubleText.h"

#include "app/CInitLanguage.h"
#include "model/SaveTroubleNotice.h"
#include "model/XmlFileReader.h"

#include <QDir>

namespace {
QString Translated(const char *key, const QString &path)
{
    // Fills %1 of the translated key with the path in the platform's separators, e.g. "dir/a.xml"
    // shown as "dir\a.xml" on Windows.
    return CInitLanguage::GetInstance()->translate(QLatin1String(key)).arg(QDir::toNativeSeparators(path));
}
} // namespace

QString SaveTroubleText::Text(int trouble, const QString &path)
{
    switch (trouble) {
    case SaveTroubleNotice::NOT_WRITTEN:
        return Translated("Main.The file %1 cannot be written: changes are not saved.", path);
    case SaveTroubleNotice::NOT_WRITTEN_KEPT:
        return Translated(
            "Main.The file %1 cannot be written: the changes are kept in memory and saved as soon as it can be.", path);
    case SaveTroubleNotice::TOO_LARGE:
        // %2 is filled after %1, with the read bound shifted right by 20 bits, e.g. 16777216 bytes
        // gives 16 MB.
        return Translated(
                   "Main.The file %1 would be larger than the program reads back (%2 MB): changes are not saved.", path)
            .arg(XmlFileReader::SizeBound() >> 20);
    case SaveTroubleNotice::TOO_LARGE_KEPT:
        return Translated(
                   "Main.The file %1 would be larger than the program reads back (%2 MB): the changes are kept in memory and saved once it is smaller.",
                   path)
            .arg(XmlFileReader::SizeBound() >> 20);
    case SaveTroubleNotice::WRITTEN_AGAIN: return Translated("Main.The file %1 is written again.", path);
    // Codes other than the five listed give an empty string.
    default: return QString();
    }
}

QString SaveTroubleText::LostAtClose(const QString &path)
{
    // Takes no trouble code: each close-time message names only the file.
    return Translated("Main.The file %1 could not be written: the changes since its last save are lost.", path);
}

QString SaveTroubleText::PagesLostAtClose(const QString &path)
{
    return Translated("Main.The file %1 could not be written: the pages of this run do not open at the next start.",
                      path);
}

QString SaveTroubleText::WindowsLostAtClose(const QString &path)
{
    return Translated(
        "Main.The file %1 could not be written: the live windows of this run do not come back at the next start.",
        path);
}
