#pragma once
// One device of the catalogue.
#include <QString>

struct DevsimDeviceSpec
{
    QString name;
    QString family;
    QString address = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    QString kind = QStringLiteral("IPC");
    int channels = 1;
    int alarmIn = 0;
    int alarmOut = 0;
    QString mac;
    QString serial;
    QString ddns;
    QString cloudId; // the id the cloud services know the device by
    QString codec = QStringLiteral("h264");
    QString subCodec = QStringLiteral("h264");
    int width = 704;
    int height = 576;
    int subWidth = 352;
    int subHeight = 288;
    int fps = 25;
    QString content = QStringLiteral("pattern"); // or "camera": detail and motion of camera video
    int bitrate = 0;    // kbit/s of the main stream; 0: the encoder's choice (camera: see the catalogue)
    int subBitrate = 0; // likewise, the sub stream
    int recordDays = 3;
    int recordSeconds = 300;
    bool recordAudio = false;                 // recordings carry G.711 audio with their video
    bool sendStamp = false;                   // live pictures carry the moment they were sent
    QString state = QStringLiteral("online"); // online, refuse, unreachable
    bool locked = false;
    bool searchable = true;
};
