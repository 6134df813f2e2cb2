// "SDKInfo.xml": the adapter and play-library lists.
#include "fuzz/FuzzInputFile.h"
#include "sdkhost/CSdkInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("SDKInfo.xml"), data, size, [](const FuzzInputFile &input) {
        CSdkInfoReader reader;
        // The path must be set before Read, which parses that file; ReportEntries then reports
        // what was read.
        reader.SetPath(input.Path());
        reader.Read();
        reader.ReportEntries();
    });
}
