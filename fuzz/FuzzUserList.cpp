// "userlist.xml": loaded and walked as the data center does.
#include "fuzz/FuzzInputFile.h"
#include "model/CUserList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("userlist.xml"), data, size, [](const FuzzInputFile &input) {
        CUserList list;
        list.Load(input.Path());
        UserListEntry entry;
        for (int r = list.GetFirstUser(&entry); r == 0; r = list.GetNextUser(&entry, false)) {
        }
    });
}
