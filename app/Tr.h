#pragma once

#include <QString>

// The text of a language key ("Section.Text") in the language the program runs in; the key itself
// when the language has no text for it. A null key gives an empty text.
QString Tr(const char *key);
