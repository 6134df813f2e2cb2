#pragma once

#include "app/CInitLanguage.h"

#include <QString>

// The translated text of a key of the login screens.
inline QString LoginText(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}
