// "viewinfo.xml": the saved view groups and views as the live page lists and opens them.
#include "fuzz/FuzzInputFile.h"
#include "model/ViewRecord.h"
#include "model/XMLViewInfo.h"

#include <QMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("viewinfo.xml"), data, size, [](const FuzzInputFile &input) {
        input.UseAsDataFolder();
        QMap<QString, QString> groups;
        QMap<QString, QMap<QString, QString>> views;
        // GetTree fills groups and, for each group, a map of its views; each view is then opened
        // by its key.
        XMLViewInfo::GetTree(groups, views);
        for (const QMap<QString, QString> &ofGroup : views) {
            for (auto view = ofGroup.cbegin(); view != ofGroup.cend(); ++view) {
                ViewRecord record;
                XMLViewInfo::GetView(record, view.key());
            }
        }
        // Called last, once every view has been opened.
        XMLViewInfo::TakeKeptAside();
    });
}
