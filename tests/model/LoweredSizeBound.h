#pragma once

#include "model/XmlFileReader.h"

// While it lives, the size bound of the stores' files, which the reader reads and the writer
// writes up to, is `bytes`: a store is pushed past it without 64 MiB of records.
class LoweredSizeBound
{
public:
    explicit LoweredSizeBound(qint64 bytes) { XmlFileReader::SetSizeBound(bytes); }
    ~LoweredSizeBound() { XmlFileReader::SetSizeBound(XmlFileReader::MAX_FILE_SIZE); }
    LoweredSizeBound(const LoweredSizeBound &) = delete;
    LoweredSizeBound &operator=(const LoweredSizeBound &) = delete;
};
