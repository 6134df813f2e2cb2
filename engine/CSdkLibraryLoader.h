#pragma once
// Finds and loads the libraries named in "SDKInfo.xml". A name "X.dll" is looked for as
// "libX.so", then "X.so", in the folder of the listed path; other names are taken as they are.
// Libraries carry RPATH $ORIGIN, so the working directory is left alone.

#include <QString>

class CSdkLibraryLoader
{
public:
    // The file that stands for the listed one, or an empty text when none exists.
    static QString FindFile(const QString &listedPath);
    // dlopen of the found file; null (and a debug line "------" with the reason) on failure.
    static void *Load(const QString &listedPath);
};
