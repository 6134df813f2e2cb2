// "MonitorScheme.xml": the tour plans and projects, loaded and walked.
#include "fuzz/FuzzInputFile.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("MonitorScheme.xml"), data, size, [](const FuzzInputFile &input) {
        XMLMonitorScheme scheme;
        // The result of Load is not checked, so the walks below run whether or not the file
        // loaded.
        scheme.Load(input.PathUtf8().constData());
        // The empty loops only step through each plan and then each project until the getter
        // returns null.
        for (XMLPlan *plan = scheme.GetFirstPlan(); plan; plan = scheme.GetNextPlan()) {
        }
        for (XMLProject *project = scheme.GetFirstProject(); project; project = scheme.GetNextProject()) {
        }
    });
}
