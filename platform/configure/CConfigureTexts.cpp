/*
 * Looks up screen texts as "String/<key>" in the loaded language file; otherwise it shows the key
 * after its first dot.
 */
#include "platform/configure/CConfigureTexts.h"

#include "core/CIniFile.h"

#include <memory>

namespace {
std::unique_ptr<CIniFile> g_table;
}

void CConfigureTexts::Load(const QString &languageFile)
{
    // An empty path drops the table.
    g_table.reset(languageFile.isEmpty() ? nullptr : new CIniFile(languageFile));
}

QString CConfigureTexts::Text(const QString &key)
{
    const QString text = g_table ? g_table->get(QStringLiteral("String/") + key) : QString();
    // A key with no dot gives indexOf -1, so the whole key is shown.
    return text.isEmpty() ? key.mid(key.indexOf(QLatin1Char('.')) + 1) : text;
}
