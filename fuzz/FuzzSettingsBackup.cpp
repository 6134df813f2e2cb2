// The settings backup that the system settings dialog restores.
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzInputFile.h"
#include "pages/settings/CSystemConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication();
    // One dialog for the run, as the operator may restore several backups in one opening.
    static CSystemConfig *dialog = new CSystemConfig;
    return FuzzInputFile::Feed(QStringLiteral("backup.ini"), data, size, [](const FuzzInputFile &input) {
        if (dialog->ApplyBackup(input.Path()))
            dialog->CurrentValues();
    });
}
