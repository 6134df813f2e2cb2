#pragma once

#include <QString>
#include <cstddef>

// Small text helpers of the model.
namespace ModelText {

// Copies at most size - 1 bytes and always terminates; a cut never splits a UTF-8 sequence.
void CopyBounded(char *dst, size_t size, const char *src);
void CopyBounded(char *dst, size_t size, const QString &src);
// Makes a field that may be full end in a zero, cut the same way.
void TerminateField(char *field, size_t size);

// Translation of a language key; the identity until the program installs its translator.
typedef QString (*Translator)(const QString &key);
void SetTranslator(Translator fn);
QString Translate(const char *key);

} // namespace ModelText
