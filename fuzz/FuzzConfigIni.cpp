// "Config.ini": the settings read at start.
#include "app/CAppContext.h"
#include "fuzz/FuzzInputFile.h"

// Each input is one start's reading of "Config.ini" from a folder of its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("Config.ini"), data, size, [](const FuzzInputFile &input) {
        // ReadConfig reads from the data folder, so the data folder must point at this input's
        // folder first.
        input.UseAsDataFolder();
        CAppContext::GetInstance()->ReadConfig();
    });
}
