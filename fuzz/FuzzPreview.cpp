// "preview.xml": the live windows and tour of the last run, restored as the window starts.
#include "fuzz/FuzzMainWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Start mode 1: a start page and the first live page, whose windows the preview fills.
    FuzzMainWindow::Start("preview.xml", data, size, 1, true);
    return 0;
}
