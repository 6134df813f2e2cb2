#pragma once

#include "model/XmlFileReader.h"

#include <QStringList>
#include <tinyxml.h>

// The addresses of the devices a "data.xml" on the disk holds, in the file's order; one note in
// their place when the file is not read whole.
inline QStringList DeviceFileAddresses(const QString &path)
{
    TiXmlDocument doc;
    QStringList out;
    if (XmlFileReader::Load(path, &doc) != XmlFileReader::LOADED)
        return {QStringLiteral("(not read whole)")};
    const TiXmlElement *devices = doc.FirstChildElement("DeviceInfo");
    for (const TiXmlElement *d = devices ? devices->FirstChildElement("Device") : nullptr; d;
         d = d->NextSiblingElement("Device"))
        out << QString::fromUtf8(d->Attribute("Adress"));
    return out;
}
