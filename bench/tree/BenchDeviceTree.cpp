// Builds the live page's device tree over 10,000 devices in 500 groups (1,000 of them logged in
// with 16 channels) and filters it once through its search line; prints the times.
// Runs headless unless a platform is chosen: bench_device_tree [-platform xcb].
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <cstdio>

#include "app/BuiltInAdmin.h"
#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "pages/liveview/COrganizationswnd.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CSearchEdit.h"

namespace {
// Ids follow from these counts: the root is 0, the groups take 1 to 500 and the devices 501
// onward, so the GlobalID written at the head is 10,501, one past the highest device id.
const int kGroups = 500, kDevices = 10000, kLoggedIn = 1000;

QByteArray ModelXml()
{
    // The whole model is built in memory as one XML text and written once by main; the tags and
    // attribute names are the ones the data center reads from data.xml.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\""
        + QByteArray::number(kGroups + kDevices + 1)
        + "\" />\n<OrgInfo>\n<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">\n";
    // 50 groups below the root, each holding 9 more: 500 groups on two levels.
    for (int top = 0; top < 50; ++top) {
        // Top groups take ids 1, 11, 21 and so on, and each takes the nine ids after it for its
        // floors, so the 50 tops cover 1 to 500 with no gap: top 49 gets 491 and its floors 492 to
        // 500.
        const int topId = 1 + top * 10;
        xml += "<Org ID=\"" + QByteArray::number(topId) + "\" OrgID=\"0\" OrgName=\"Site " + QByteArray::number(topId)
            + "\" OrgType=\"0\">\n";
        for (int sub = 1; sub < 10; ++sub)
            xml += "<Org ID=\"" + QByteArray::number(topId + sub) + "\" OrgID=\"" + QByteArray::number(topId)
                + "\" OrgName=\"Floor " + QByteArray::number(topId + sub) + "\" OrgType=\"0\" />\n";
        xml += "</Org>\n";
    }
    xml += "</Org>\n</OrgInfo>\n<DeviceInfo>\n";
    for (int d = 0; d < kDevices; ++d)
        xml += "<Device ID=\"" + QByteArray::number(kGroups + 1 + d) + "\" bIp=\"0\" DevName=\"Camera "
            + QByteArray::number(d) + "\" Adress=\"10." + QByteArray::number(d / 65536) + "."
            + QByteArray::number((d / 256) % 256) + "." + QByteArray::number(d % 256)
            + "\" Port=\"8000\" TotalChannel=\"16\" DigitChannel=\"0\" AlarmChannel=\"4\""
              " DevFac=\"5\" DevType=\"4\" OrgID=\""
            + QByteArray::number(1 + d % kGroups) + "\" />\n";
    return xml + "</DeviceInfo>\n";
}

// Walks every item depth-first; with visibleOnly only items whose own hidden flag is clear are
// counted, without looking at their parents.
int Items(QTreeWidget *tree, bool visibleOnly)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        n += !visibleOnly || !(*it)->isHidden();
    return n;
}

// fn is timed together with one pass of processEvents, so work it posted (layout, paint, queued
// slots) is in the figure; nanoseconds become milliseconds.
template <class Fn>
double Millis(Fn fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The model file goes into a temporary folder that lives until main returns; SetOrgDir points
    // the data center there before LoadAll reads it.
    QTemporaryDir dir;
    QFile file(dir.filePath("data.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(ModelXml());
    file.close();

    // The context is set up as for the built-in administrator with the admin channel map before
    // the model loads and before any panel is built.
    CAppContext *context = CAppContext::GetInstance();
    context->m_strResourceDir = QStringLiteral(KORVEL_TREE "/ResourcesWhite");
    context->LoadImages();
    context->m_strUserName = QString::fromLatin1(kBuiltInAdminName);
    context->m_mapChannelRights = UserRights::AdminChannelMap();
    CDataCenter *center = CDataCenter::GetInstance();
    center->SetOrgDir(dir.path());
    center->LoadAll();
    // Every tenth device is marked logged in: with a step of 10,000 / 1,000 the ids are 501, 511,
    // … 10,491. The handle is written under the device's field lock, and the reference FindDevice
    // gave is released; the login state is still set when FindDevice finds nothing.
    for (int d = 0; d < kLoggedIn; ++d) {
        const int id = kGroups + 1 + d * (kDevices / kLoggedIn);
        if (DEVICE_INFO *device = center->FindDevice(id)) {
            {
                DEVICE_INFO::FieldLock fields(*device);
                device->loginHandle = id;
            }
            device->Release();
        }
        center->SetDeviceLoginState(id, 2);
    }

    std::printf("model: %d devices in %d groups, %d logged in with 16 channels\n", kDevices, kGroups, kLoggedIn);
    // Each page number gets its own panel, built, filtered, cleared and deleted in turn, so the
    // second build starts with no panel of the first alive.
    for (int page : {0, 1}) {
        COrganizationswnd *panel = nullptr;
        const double build = Millis([&] {
            panel = new COrganizationswnd(page);
            panel->resize(210, 800);
            panel->show();
        });
        QTreeWidget *tree = panel->Devicetree();
        std::printf("page %d: tree of %d items built and shown in %.1f ms\n", page, Items(tree, false), build);
        // The filter runs through the search line's own handling of the new text; the shown count
        // after it is what the filter left visible.
        const double filter = Millis([&] { panel->lineSearch()->setText(QStringLiteral("Camera 42")); });
        std::printf("page %d: search \"Camera 42\" in %.1f ms, %d items shown\n", page, filter, Items(tree, true));
        const double clear = Millis([&] { panel->lineSearch()->clear(); });
        std::printf("page %d: search cleared in %.1f ms, %d items shown\n", page, clear, Items(tree, true));
        // Release is timed as well: deleting the panel frees its tree of about 10,500 items plus
        // the channels below the logged-in devices.
        const double gone = Millis([&] { delete panel; });
        std::printf("page %d: tree released in %.1f ms\n", page, gone);
    }
    CDataCenter::ReleaseInstance();
    return 0;
}
