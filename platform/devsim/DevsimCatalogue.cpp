/*
 * Reads the simulator's XML catalogue of devices and cloud accounts into checked lists. load
 * guards the file and passes its bytes to parse, which rejects overly deep or attribute-heavy
 * text, parses with TinyXML, reads every <device> under the <devsim> root with defaults and a
 * chain of checks, then reads each <cloud> account and its nested entries. Any failed check stops
 * at once and returns false with a message naming the problem.
 */
#include "platform/devsim/DevsimCatalogue.h"

#include "core/XmlTextLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <tinyxml.h>

namespace {

// Far larger than any catalogue.
const qint64 kMaxCatalogueSize = 16 << 20;

// A missing attribute gives def; a present one is read as UTF-8, even when empty.
QString attr(const TiXmlElement *e, const char *name, const QString &def)
{
    const char *v = e->Attribute(name);
    return v ? QString::fromUtf8(v) : def;
}

// A missing attribute, or one that toInt cannot read as a whole number, gives def.
int intAttr(const TiXmlElement *e, const char *name, int def)
{
    const char *v = e->Attribute(name);
    if (!v)
        return def;
    bool ok = false;
    const int n = QString::fromUtf8(v).toInt(&ok);
    return ok ? n : def;
}

bool validCodec(const QString &c)
{
    return c == QLatin1String("h264") || c == QLatin1String("h265");
}

// A cloud account's entries: <device id= name= type= user= password=/> and, for zq, <folder name=>
// holding more; a device id of the form "127.0.0.1:<port>" is reached by address.
bool cloudEntries(const TiXmlElement *parent, QVector<DevsimCloudEntry> *out, int depth, QString *error)
{
    // Accounts start at depth 0 and each folder adds one, so folders may nest 16 deep; a deeper
    // one fails the whole parse.
    if (depth > 16) {
        *error = QStringLiteral("catalogue: cloud folders nested too deep");
        return false;
    }
    for (const TiXmlElement *e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        DevsimCloudEntry entry;
        entry.name = attr(e, "name", QString());
        // Every child element other than <folder> is read as a device, whatever its tag.
        if (std::string(e->Value()) == "folder") {
            entry.kind = DevsimCloudEntry::Folder;
            if (!cloudEntries(e, &entry.children, depth + 1, error))
                return false;
        } else {
            entry.id = attr(e, "id", QString());
            entry.type = intAttr(e, "type", 1);
            entry.user = attr(e, "user", QStringLiteral("admin"));
            entry.password = attr(e, "password", QStringLiteral("admin"));
            entry.kind = entry.id.startsWith(QLatin1String("127.0.0.1:")) ? DevsimCloudEntry::AddressDevice
                                                                          : DevsimCloudEntry::CloudDevice;
            // An empty or missing id fails the whole catalogue, not just this entry.
            if (entry.id.isEmpty()) {
                *error = QStringLiteral("catalogue: a cloud device needs an id");
                return false;
            }
        }
        out->append(entry);
    }
    return true;
}

int cameraKbps(int width, int height)
{
    // The 64-bit product cannot overflow for large sizes: 704x576 gives 2000, 1280x720 gives 4545,
    // and 16x16 would give 1, raised to the floor of 64.
    return qMax(64, int(2000LL * width * height / (704 * 576)));
}

} // namespace

bool DevsimCatalogue::load(const QString &path, QString *error)
{
    // A pipe would block the start; a huge file is no catalogue.
    const QFileInfo info(path);
    QFile f(path);
    // Type and size come from QFileInfo before the open, so a FIFO or directory is refused without
    // reading from it.
    if (!info.isFile() || info.size() > kMaxCatalogueSize || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    return parse(f.read(info.size()), error);
}

bool DevsimCatalogue::parse(const QByteArray &xml, QString *error)
{
    // Both lists are emptied first, so each call replaces what an earlier catalogue left.
    m_devices.clear();
    m_clouds.clear();
    // A non-negative result from the limits check rejects the text before TinyXML builds any tree
    // from it.
    if (XmlTextLimits::BeyondLimitsAt(xml) >= 0) {
        *error = QStringLiteral("catalogue: nested too deep or too many attributes");
        return false;
    }
    // TinyXML may step up to a UTF-8 sequence's length past the text.
    const QByteArray padded = xml + QByteArray(4, '\0');
    TiXmlDocument doc;
    doc.Parse(padded.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        *error = QStringLiteral("catalogue: %1").arg(QString::fromUtf8(doc.ErrorDesc()));
        return false;
    }
    const TiXmlElement *root = doc.RootElement();
    if (!root || std::string(root->Value()) != "devsim") {
        *error = QStringLiteral("catalogue: root element must be <devsim>");
        return false;
    }
    // The service port defaults to 37800, and no device may take it as its own.
    m_servicePort = intAttr(root, "service", 37800);
    QSet<int> ports;
    QSet<QString> names;
    for (const TiXmlElement *e = root->FirstChildElement("device"); e; e = e->NextSiblingElement("device")) {
        // Attributes read with d's own field as default keep DevsimDeviceSpec's defaults when
        // absent.
        DevsimDeviceSpec d;
        d.name = attr(e, "name", QString());
        d.family = attr(e, "family", QString());
        d.address = attr(e, "address", d.address);
        d.port = intAttr(e, "port", 0);
        d.user = attr(e, "user", d.user);
        d.password = attr(e, "password", d.password);
        d.kind = attr(e, "kind", d.kind);
        d.channels = intAttr(e, "channels", d.channels);
        d.alarmIn = intAttr(e, "alarmIn", d.alarmIn);
        d.alarmOut = intAttr(e, "alarmOut", d.alarmOut);
        d.mac = attr(e, "mac", d.mac);
        d.serial = attr(e, "serial", d.serial);
        d.ddns = attr(e, "ddns", d.ddns);
        d.cloudId = attr(e, "cloudId", d.cloudId);
        d.codec = attr(e, "codec", d.codec);
        d.subCodec = attr(e, "subCodec", d.subCodec);
        d.width = intAttr(e, "width", d.width);
        d.height = intAttr(e, "height", d.height);
        d.subWidth = intAttr(e, "subWidth", d.subWidth);
        d.subHeight = intAttr(e, "subHeight", d.subHeight);
        d.fps = intAttr(e, "fps", d.fps);
        d.content = attr(e, "content", d.content);
        // Camera content defaults to a camera's rate: 2 Mbit/s for D1, in proportion to the picture.
        const bool camera = d.content == QLatin1String("camera");
        // An explicit attribute wins; without one, pattern content gets 0 and camera content gets
        // cameraKbps of that stream's own size.
        d.bitrate = intAttr(e, "bitrate", camera ? cameraKbps(d.width, d.height) : 0);
        d.subBitrate = intAttr(e, "subBitrate", camera ? cameraKbps(d.subWidth, d.subHeight) : 0);
        d.recordDays = intAttr(e, "recordDays", d.recordDays);
        d.recordSeconds = intAttr(e, "recordSeconds", d.recordSeconds);
        // These flags are set by any non-zero number; all default to off except searchable.
        d.recordAudio = intAttr(e, "recordAudio", 0) != 0;
        d.sendStamp = intAttr(e, "sendStamp", 0) != 0;
        d.state = attr(e, "state", d.state);
        d.locked = intAttr(e, "locked", 0) != 0;
        d.searchable = intAttr(e, "searchable", 1) != 0;

        const QString where = QStringLiteral("catalogue: device '%1': ").arg(d.name);
        QString bad;
        // Only the first failing check is reported. The port must be within 1..65535, unused by an
        // earlier device and not the service port; each size must lie in 16..4096 and be even,
        // which one OR of all four tests, since any odd value sets its low bit.
        if (d.name.isEmpty() || d.family.isEmpty())
            bad = QStringLiteral("name and family are required");
        else if (d.address != QLatin1String("127.0.0.1"))
            bad = QStringLiteral("address must be 127.0.0.1");
        else if (d.port <= 0 || d.port > 65535 || ports.contains(d.port) || d.port == m_servicePort)
            bad = QStringLiteral("port missing, out of range or used twice");
        else if (names.contains(d.name))
            bad = QStringLiteral("name used twice");
        else if (d.channels < 1 || d.channels > 256 || d.alarmIn < 0 || d.alarmOut < 0)
            bad = QStringLiteral("bad channel or alarm counts");
        else if (!validCodec(d.codec) || !validCodec(d.subCodec))
            bad = QStringLiteral("codec must be h264 or h265");
        else if (d.width < 16 || d.height < 16 || d.subWidth < 16 || d.subHeight < 16 || d.width > 4096
                 || d.height > 4096 || d.subWidth > 4096 || d.subHeight > 4096
                 || (d.width | d.height | d.subWidth | d.subHeight) & 1)
            bad = QStringLiteral("bad picture size");
        else if (d.fps < 1 || d.fps > 60 || d.recordDays < 0 || d.recordSeconds < 1 || d.recordSeconds > 3600)
            bad = QStringLiteral("bad fps or recording settings");
        else if (d.content != QLatin1String("pattern") && d.content != QLatin1String("camera"))
            bad = QStringLiteral("content must be pattern or camera");
        else if (d.bitrate < 0 || d.bitrate > 100000 || d.subBitrate < 0 || d.subBitrate > 100000)
            bad = QStringLiteral("bitrate must be 0 to 100000 kbit/s");
        else if (d.state != QLatin1String("online") && d.state != QLatin1String("refuse")
                 && d.state != QLatin1String("unreachable"))
            bad = QStringLiteral("state must be online, refuse or unreachable");
        if (!bad.isEmpty()) {
            *error = where + bad;
            return false;
        }
        ports.insert(d.port);
        names.insert(d.name);
        m_devices.append(d);
    }
    m_clouds.clear();
    // Clouds are read after all devices, so a device error is reported before any cloud error.
    for (const TiXmlElement *e = root->FirstChildElement("cloud"); e; e = e->NextSiblingElement("cloud")) {
        DevsimCloudAccount account;
        account.service = attr(e, "service", QString());
        account.user = attr(e, "user", QString());
        account.password = attr(e, "password", QString());
        if (account.service != QLatin1String("venn") && account.service != QLatin1String("olvar")
            && account.service != QLatin1String("zq")) {
            *error = QStringLiteral("catalogue: cloud service must be venn, olvar or zq");
            return false;
        }
        // Each account's entries start at depth 0, and any bad entry fails the whole catalogue.
        if (!cloudEntries(e, &account.entries, 0, error))
            return false;
        m_clouds.append(account);
    }
    return true;
}
