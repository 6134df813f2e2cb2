#pragma once
// Fixed-width text fields of records: a full field carries no end mark, so reading stops at the
// field's end, never in the field that follows.

#include <QByteArray>
#include <cstddef>
#include <cstring>

template <size_t N>
QByteArray FieldText(const char (&field)[N])
{
    return QByteArray(field, int(strnlen(field, N)));
}
