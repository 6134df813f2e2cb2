#pragma once

#include <QString>

// The screens' texts, read from the language file whose path the program hands over
// (Configure_Language): its "[String]" lines, each key the English text behind the context
// "Config". A text the file lacks, or no file, shows that English text. GUI thread only.
class CConfigureTexts
{
public:
    static void Load(const QString &languageFile);
    static QString Text(const QString &key);
};
