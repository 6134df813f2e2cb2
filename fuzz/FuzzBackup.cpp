// "backup.xml": the record program's settings, channels and disks, read and built back for saving.
#include "fuzz/FuzzInputFile.h"
#include "model/CXmlBackUpManager.h"

#include <tinyxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("backup.xml"), data, size, [](const FuzzInputFile &input) {
        CXmlBackUpManager backup;
        backup.Load(input.PathUtf8().constData());
        for (CXmlBackupChannel *channel = backup.GetFirstChannel(); channel; channel = backup.GetNextChannel()) {
        }
        for (CXmlBackupDisk *disk = backup.GetFirstDisk(); disk; disk = backup.GetNextDisk()) {
        }
        TiXmlDocument doc;
        backup.Build(&doc);
    });
}
