// "backupPeriod.xml": the record program's week plan, read, walked and built back for saving.
#include "fuzz/FuzzInputFile.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"

#include <tinyxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("backupPeriod.xml"), data, size, [](const FuzzInputFile &input) {
        CXmlBackupPeriodTimeManager plan;
        plan.Load(input.PathUtf8().constData());
        // Each day number from 0 to 7 is looked up. When FindWeek gives null for a day, the inner
        // loop starts with p null and walks nothing.
        for (int day = 0; day <= 7; ++day) {
            CXmlBackupWeek *week = plan.FindWeek(day);
            for (CXmlBackupPeriod *p = week ? week->GetFirstPeriod() : nullptr; p; p = week->GetNextPeriod()) {
            }
        }
        // Building into a fresh document runs the values read from the input through the same
        // writer that saving uses.
        TiXmlDocument doc;
        plan.Build(&doc);
    });
}
