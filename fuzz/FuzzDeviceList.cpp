// The device list file of the devices page's import.
#include "fuzz/FuzzInputFile.h"
#include "pages/devices/CDeviceListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("DeviceList.xml"), data, size, [](const FuzzInputFile &input) {
        // Without a page host every device is read and checked, and none is added.
        CDeviceListFile::Import(input.Path());
    });
}
