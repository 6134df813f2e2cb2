// "LastPage.xml": the pages and detached windows of the last run, restored as the window starts.
#include "fuzz/FuzzMainWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Start mode 2: the last pages.
    FuzzMainWindow::Start("LastPage.xml", data, size, 2, false);
    return 0;
}
