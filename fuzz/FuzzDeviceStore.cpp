// "data.xml": opened and walked as the data center loads its devices, groups and channels.
#include "fuzz/FuzzInputFile.h"
#include "model/XMLDeviceInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("data.xml"), data, size, [](const FuzzInputFile &input) {
        XMLDeviceInfo store;
        // Only a file that opens with OK is walked; any other result ends the run for this input.
        if (store.Open(input.PathUtf8().constData()) != XMLDeviceInfo::OK)
            return;
        int id = 0;
        // The id read from the file is not used afterwards; only the reading of it is exercised.
        store.ReadGlobalId(&id);
        GroupOrgRecord org;
        // These empty loops only drive the walks: each Get call reads the next entry into the same
        // record until it returns NOT_FOUND, and the two loops below do the same.
        for (int r = store.GetFirstOrg(&org); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextOrg(&org)) {
        }
        DEVICE_INFO device;
        for (int r = store.GetFirstDevice(&device); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextDevice(&device)) {
        }
        GroupChannelEntry channel;
        for (int r = store.GetFirstVideoChannel(&channel); r != XMLDeviceInfo::NOT_FOUND;
             r = store.GetNextVideoChannel(&channel)) {
        }
        store.DrawId([](int) { return false; });
    });
}
