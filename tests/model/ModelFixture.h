/*
 * Helpers that let model tests set up and check a "data.xml" on disk. StoredFile parses the file
 * with TinyXML, then reads back the global id, the device and org id lists, and single devices by
 * id. makeDevice builds a DEVICE_INFO with fixed test credentials, and writeFile puts raw bytes
 * over a file.
 */
#pragma once

#include "core/ToolFunctions.h"
#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <tinyxml.h>

// What the tests read back from a "data.xml" on disk.
struct StoredFile
{
    TiXmlDocument doc;
    bool ok = false;

    explicit StoredFile(const QString &path)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            doc.Parse(data.constData(), nullptr, TIXML_ENCODING_UTF8);
            // ok holds only when the file opened, parsed without error and has a root element; an
            // unopenable file leaves ok false.
            ok = !doc.Error() && doc.RootElement();
        }
    }

    QString globalId() const
    {
        const TiXmlElement *g = doc.FirstChildElement("GlobalID");
        // An empty string when the GlobalID element or its ID attribute is absent.
        return g && g->Attribute("ID") ? QString::fromUtf8(g->Attribute("ID")) : QString();
    }

    // "ID" values of the Device elements, in file order.
    QStringList deviceIds() const { return ids(doc.FirstChildElement("DeviceInfo"), "Device", false); }
    // "ID" values of every Org element, depth first.
    QStringList orgIds() const { return ids(doc.FirstChildElement("OrgInfo"), "Org", true); }

    const TiXmlElement *device(const char *id) const
    {
        const TiXmlElement *box = doc.FirstChildElement("DeviceInfo");
        for (const TiXmlElement *e = box ? box->FirstChildElement("Device") : nullptr; e;
             e = e->NextSiblingElement("Device"))
            if (e->Attribute("ID") && std::strcmp(e->Attribute("ID"), id) == 0)
                return e;
        return nullptr;
    }

    static QStringList ids(const TiXmlElement *parent, const char *name, bool deep)
    {
        QStringList out;
        for (const TiXmlElement *e = parent ? parent->FirstChildElement(name) : nullptr; e;
             e = e->NextSiblingElement(name)) {
            // An element without an ID is listed as "?", so the list still has one entry per
            // element.
            out << QString::fromUtf8(e->Attribute("ID") ? e->Attribute("ID") : "?");
            // Each element's nested ids follow it, so Org 1 holding Org 2, then Org 3, gives 1, 2,
            // 3.
            if (deep)
                out << ids(e, name, deep);
        }
        return out;
    }
};

inline DEVICE_INFO makeDevice(const char *address, int port, int group = 0, int connectType = 0, const char *p2p = "")
{
    DEVICE_INFO d;
    // Cleared first, so the fields not set below keep their cleared values.
    d.Clear();
    CopyBounded(d.DevName, sizeof(d.DevName), "cam");
    CopyBounded(d.Adress, sizeof(d.Adress), address);
    CopyBounded(d.UserName, sizeof(d.UserName), "admin");
    CopyBounded(d.PassWord, sizeof(d.PassWord), "pw");
    // The p2p argument is stored in the MAC field, empty by default.
    CopyBounded(d.MAC, sizeof(d.MAC), p2p);
    d.Port = port;
    d.OrgID = group;
    d.bIp = connectType;
    d.TotalChannel = 4;
    d.DevFac = 5;
    d.DevType = 2;
    return d;
}

inline void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}
