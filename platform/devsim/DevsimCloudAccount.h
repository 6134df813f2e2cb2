#pragma once
// An account of the simulated cloud services ("venn", "olvar", "zq") as the catalogue lists it:
// its devices, and for "zq" its folders of devices.
#include <QString>
#include <QVector>

struct DevsimCloudEntry
{
    enum Kind { Folder = 0, CloudDevice = 1, AddressDevice = 100 };
    int kind = CloudDevice;
    QString id; // the cloud id, or for an address device "127.0.0.1:<port>"
    QString name;
    int type = 1;
    QString user, password;             // what the service hands out for logging the device in
    QVector<DevsimCloudEntry> children; // a folder's entries
};

struct DevsimCloudAccount
{
    QString service;
    QString user;
    QString password;
    QVector<DevsimCloudEntry> entries;
};
