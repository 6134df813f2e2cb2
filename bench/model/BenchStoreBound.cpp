// The size bound of the stores (XmlFileReader::SizeBound, 64 MiB) in devices: "data.xml" as the
// device store writes it with 10,000 devices (or --devices N) of plain texts, and with at most
// 10,000 of texts the file holds six times over (apostrophes up to each field's length, as a
// device list import takes them), and how many of each the bound holds. Then what the writer's check of the bound costs:
// on the plain store's text, and on a text at the bound, against the save it guards. Last the store's
// own judging of each change against the bound: plain devices added one by one until the store
// refuses the one that would pass it (how many it took, the time an addition takes, the refusal's),
// the store's file saved at the bound, its Open by a new store (which counts the file's size once)
// against the Open of the same file without the count, and every device deleted in one pass.
#include "bench/BenchArgs.h"
#include "core/ToolFunctions.h"
#include "model/XMLDeviceInfo.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tinyxml.h>
#include <vector>

namespace {
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain device, told apart by its number.
void Plain(int d, DEVICE_INFO *device)
{
    device->Clear();
    const QByteArray number = QByteArray::number(d);
    CopyBounded(device->DevName, sizeof device->DevName, ("Camera " + number).constData());
    CopyBounded(device->Adress, sizeof device->Adress,
                ("10." + QByteArray::number(d / 65536) + "." + QByteArray::number((d / 256) % 256) + "."
                 + QByteArray::number(d % 256))
                    .constData());
    CopyBounded(device->UserName, sizeof device->UserName, "admin");
    CopyBounded(device->PassWord, sizeof device->PassWord, "secret");
    device->Port = 8000;
    device->TotalChannel = 16;
    device->AlarmChannel = 4;
    device->DevFac = 5;
    device->DevType = 4;
}

// `count` devices added to a fresh store and saved; the file's text and the save's time.
QByteArray Store(const QString &dir, int count, bool apostrophes, qint64 *saveMs)
{
    const QString path = dir + "/data.xml";
    XMLDeviceInfo::CreateDefaultFile(dir);
    XMLDeviceInfo store;
    store.Open(path.toUtf8().constData());
    DEVICE_INFO device;
    for (int d = 0; d < count; ++d) {
        Plain(d, &device);
        const QByteArray number = QByteArray::number(d);
        if (apostrophes) {
            const QByteArray tail = number.rightJustified(7, '0');
            CopyBounded(device.DevName, sizeof device.DevName,
                        (QByteArray(DEVICE_INFO::NAME_LEN - 1 - tail.size(), '\'') + tail).constData());
            CopyBounded(device.Adress, sizeof device.Adress,
                        (QByteArray(DEVICE_INFO::ADDRESS_LEN - 1 - tail.size(), '\'') + tail).constData());
            CopyBounded(device.UserName, sizeof device.UserName,
                        QByteArray(DEVICE_INFO::USER_LEN - 1, '\'').constData());
            std::memset(device.PassWord, 0, sizeof device.PassWord);
        }
        store.AddDeviceNode(&device);
    }
    QElapsedTimer timer;
    timer.start();
    store.Save();
    *saveMs = timer.elapsed();
    return Read(path);
}

// The best of a few runs of the writer's check, in ms.
double CheckMs(const QByteArray &text, bool *within)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        *within = XmlFileReader::WithinBounds(text);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int devices = BenchArgs::Int(app.arguments(), "--devices", 10000, 100);
    const qint64 bound = XmlFileReader::SizeBound();
    QTemporaryDir plainDir, quotedDir;
    qint64 plainSaveMs = 0, quotedSaveMs = 0;
    const QByteArray plain = Store(plainDir.path(), devices, false, &plainSaveMs);
    // Few enough to be written: past about 28,000 the store refuses the file.
    const int quotedDevices = std::min(devices, 10000);
    const QByteArray quoted = Store(quotedDir.path(), quotedDevices, true, &quotedSaveMs);
    // What a store without devices holds: the frame the devices are counted beyond.
    QTemporaryDir frameDir;
    qint64 frameMs = 0;
    const qint64 frame = Store(frameDir.path(), 0, false, &frameMs).size();
    const double plainEach = double(plain.size() - frame) / devices;
    const double quotedEach = double(quoted.size() - frame) / quotedDevices;
    std::printf("bound: %lld bytes (%lld MiB)\n", static_cast<long long>(bound), static_cast<long long>(bound >> 20));
    std::printf("plain devices: %.0f bytes each in data.xml; the bound holds %lld of them\n", plainEach,
                static_cast<long long>((bound - frame) / plainEach));
    std::printf("devices of apostrophes up to each field's length: %.0f bytes each; the bound holds %lld of them\n",
                quotedEach, static_cast<long long>((bound - frame) / quotedEach));

    bool within = false;
    const double storeCheckMs = CheckMs(plain, &within);
    std::printf("writer's check on the store of %d plain devices (%.1f MiB, saved in %lld ms): %.1f ms, %s "
                "(aim: under a tenth of the save)\n",
                devices, plain.size() / 1048576.0, static_cast<long long>(plainSaveMs), storeCheckMs,
                within ? "within" : "BEYOND");
    // A text at the bound: the plain store's devices repeated up to it.
    const int from = plain.indexOf("<Device ");
    const int to = plain.lastIndexOf("</DeviceInfo>");
    QByteArray atBound = plain.left(to);
    const QByteArray lines = plain.mid(from, to - from);
    while (atBound.size() + lines.size() + (plain.size() - to) <= bound)
        atBound += lines;
    atBound += plain.mid(to);
    const double boundCheckMs = CheckMs(atBound, &within);
    std::printf(
        "writer's check on a text of %.1f MiB, near the bound: %.0f ms, %s; the save of that text renders and writes "
        "about %.0f ms more (%d devices' save scaled)\n",
        atBound.size() / 1048576.0, boundCheckMs, within ? "within" : "BEYOND",
        plainSaveMs * double(atBound.size()) / plain.size(), devices);

    // The store's own judging, at the real bound.
    QTemporaryDir fullDir;
    const QString fullPath = fullDir.path() + "/data.xml";
    XMLDeviceInfo::CreateDefaultFile(fullDir.path());
    XMLDeviceInfo full;
    full.Open(fullPath.toUtf8().constData());
    DEVICE_INFO device;
    std::vector<int> ids;
    QElapsedTimer adding;
    adding.start();
    int why = XMLDeviceInfo::OK;
    for (int d = 0;; ++d) {
        Plain(d, &device);
        if (!full.AddDeviceNode(&device, &why))
            break;
        ids.push_back(device.ID);
    }
    const double addUs = adding.nsecsElapsed() / 1e3 / double(ids.size() + 1);
    QElapsedTimer refusing;
    refusing.start();
    Plain(int(ids.size()), &device);
    const bool refused = !full.AddDeviceNode(&device, &why) && why == XMLDeviceInfo::TOO_LARGE;
    const double refuseUs = refusing.nsecsElapsed() / 1e3;
    const qint64 counted = full.StoredSize();
    QElapsedTimer saving;
    saving.start();
    const int saved = full.Save();
    const qint64 fullSaveMs = saving.elapsed();
    const qint64 written = Read(fullPath).size();
    std::printf("the store's judging at the bound: %d plain devices taken one by one, %.1f us an addition with its "
                "judging; the next %s in %.1f us; its count %lld bytes, the file saved (%s, %lld ms) %lld bytes "
                "(aim: the same), the bound %lld\n",
                int(ids.size()), addUs, refused ? "refused" : "NOT REFUSED", refuseUs, static_cast<long long>(counted),
                saved == XMLDeviceInfo::OK ? "written" : "NOT WRITTEN", static_cast<long long>(fullSaveMs),
                static_cast<long long>(written), static_cast<long long>(bound));
    // The Open of the file at the bound counts its size once, after reading it into a document:
    // the count is the Open less the reading.
    XMLDeviceInfo next;
    QElapsedTimer opening;
    opening.start();
    next.Open(fullPath.toUtf8().constData());
    const double openMs = opening.nsecsElapsed() / 1e6;
    double readMs = 0;
    {
        TiXmlDocument doc;
        QElapsedTimer reading;
        reading.start();
        XmlDocumentFile::Load(fullPath, &doc);
        readMs = reading.nsecsElapsed() / 1e6;
    }
    std::printf("a new store's Open of that file: %.0f ms, of which the count of its size about %.0f ms (the Open "
                "less the file's reading, %.0f ms; aim: under a fifth of the Open)\n",
                openMs, std::max(0.0, openMs - readMs), readMs);
    QElapsedTimer deleting;
    deleting.start();
    const int deleted = full.DeleteDeviceNodes(ids);
    const double deleteMs = deleting.nsecsElapsed() / 1e6;
    std::printf("every device deleted in one pass: %d in %.0f ms (aim: seconds, under 5000 ms); the count then %lld "
                "bytes\n",
                deleted, deleteMs, static_cast<long long>(full.StoredSize()));
    std::printf("judging devices=%d add_us=%.1f refuse_us=%.1f counted=%lld written=%lld open_ms=%.0f "
                "delete_ms=%.0f\n",
                int(ids.size()), addUs, refuseUs, static_cast<long long>(counted), static_cast<long long>(written),
                openMs, deleteMs);
    return 0;
}
