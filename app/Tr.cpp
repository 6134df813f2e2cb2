/*
 * Looks up a UTF-8 language key through the program's language singleton.
 */
#include "app/Tr.h"

#include "app/CInitLanguage.h"

QString Tr(const char *key)
{
    return key ? CInitLanguage::GetInstance()->translate(QString::fromUtf8(key)) : QString();
}
