// A language file of the folder "Language" beside the program's, listed, chosen and looked up.
#include "app/CInitLanguage.h"
#include "fuzz/FuzzInputFile.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("Fuzz.ini"), data, size, [](const FuzzInputFile &input) {
        const QDir root(input.Folder());
        if (!root.mkdir(QStringLiteral("bin")) || !root.mkdir(QStringLiteral("Language"))
            || !QFile::rename(input.Path(), root.filePath(QStringLiteral("Language/Fuzz.ini"))))
            return;
        CInitLanguage language;
        language.refreshLists(root.filePath(QStringLiteral("bin")));
        if (language.languageCount() == 0)
            return;
        // The configuration names the language the file says it is.
        QFile config(root.filePath(QStringLiteral("Config.ini")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("[System]\nLanguage=" + language.languageNameAt(0).toUtf8() + "\n");
        config.close();
        language.init(config.fileName());
        language.translate(QStringLiteral("Main.Connecting device now"));
        language.currentLanguageLabel();
        language.localeForLanguage();
    });
}
