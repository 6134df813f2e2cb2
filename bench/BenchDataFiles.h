#pragma once
// Files of the program's data folder for the benchmarks of the whole program: read, written, and the
// demo's device list grown to a large installation.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <tinyxml.h>

namespace BenchDataFiles {

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo's "data.xml" (the simulator's recorders) grown to `devices` devices in `groups` groups
// under the root group: the recorders spread over the first groups, then devices like them on
// 127.0.0.1 port 1, where nothing answers. Empty when the demo's file is not as expected.
inline QByteArray GrowDeviceList(const QByteArray &demo, int devices, int groups)
{
    TiXmlDocument doc;
    doc.Parse(demo.constData(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlElement *global = doc.FirstChildElement("GlobalID");
    TiXmlElement *orgInfo = doc.FirstChildElement("OrgInfo");
    TiXmlElement *root = orgInfo ? orgInfo->FirstChildElement("Org") : nullptr;
    TiXmlElement *list = doc.FirstChildElement("DeviceInfo");
    TiXmlElement *first = list ? list->FirstChildElement("Device") : nullptr;
    int nextId = 0;
    if (!global || !root || !first || global->QueryIntAttribute("ID", &nextId) != TIXML_SUCCESS)
        return QByteArray();
    QList<int> groupIds;
    for (int g = 0; g < groups; ++g) {
        TiXmlElement group("Org");
        group.SetAttribute("ID", nextId);
        group.SetAttribute("OrgName", QStringLiteral("Site %1").arg(g + 1).toUtf8().constData());
        group.SetAttribute("OrgID", 0);
        group.SetAttribute("OrgType", 0);
        root->InsertEndChild(group);
        groupIds << nextId++;
    }
    const TiXmlElement model = *first;
    int listed = 0;
    for (TiXmlElement *d = first; d; d = d->NextSiblingElement("Device"))
        d->SetAttribute("OrgID", groupIds.at(listed++ % groups));
    for (; listed < devices; ++listed) {
        TiXmlElement device = model;
        device.SetAttribute("ID", nextId++);
        device.SetAttribute("OrgID", groupIds.at(listed % groups));
        device.SetAttribute("DevName",
                            QStringLiteral("site%1-dev%2").arg(listed % groups + 1).arg(listed).toUtf8().constData());
        device.SetAttribute("Port", 1);
        list->InsertEndChild(device);
    }
    global->SetAttribute("ID", nextId);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return QByteArray(printer.CStr());
}

// The <Wnd .../> elements of a live page or view with every channel of each device, in order,
// windows numbered from 0.
inline QByteArray WindowElements(const QList<int> &devices, int channels)
{
    QByteArray windows;
    int window = 0;
    for (int device : devices)
        for (int channel = 0; channel < channels; ++channel)
            windows += "<Wnd WndNo=\"" + QByteArray::number(window++) + "\" RealPlayType=\"2\" DevID=\""
                + QByteArray::number(device) + "\" ChannelNo=\"" + QByteArray::number(channel)
                + "\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"1\" />";
    return windows;
}

} // namespace BenchDataFiles
