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
        XMLViewInfo::GetGroupList(groups);
        for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
            QMap<QString, QString> views;
            XMLViewInfo::GetViewList(views, group.key());
            for (auto view = views.cbegin(); view != views.cend(); ++view) {
                ViewRecord record;
                XMLViewInfo::GetView(record, view.key());
            }
        }
        XMLViewInfo::TakeKeptAside();
    });
}
