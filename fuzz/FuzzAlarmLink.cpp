// "alarmlink.xml": loaded and walked as the alarm linkage does.
#include "fuzz/FuzzInputFile.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The lambda receives the input through FuzzInputFile and loads it by its UTF-8 path, the way
    // the program loads its file.
    return FuzzInputFile::Feed(QStringLiteral("alarmlink.xml"), data, size, [](const FuzzInputFile &input) {
        CAlarmLinkConfig config;
        config.Load(input.PathUtf8().constData());
        // The empty loop only walks the device list, so whatever Load built is traversed end to
        // end.
        for (CAlarmLinkDevice *device = config.GetFirstDevice(); device; device = config.GetNextDevice()) {
        }
    });
}
