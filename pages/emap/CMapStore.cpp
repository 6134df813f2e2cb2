/*
 * Keeps the map file's XML document (an EMAPDATA root holding a GlobalID id counter, IMGINFO with
 * its IMG pictures and MAPINFO with its SCENE maps, whose IDEV and IIMG children are spots) and
 * the picture files of the map folder. Load reads the file, notes every problem it meets, adds any
 * missing container and sets the counter above every picture id. After that, changes are made on
 * the elements in memory, and only Save writes them back. Picture files are judged by their header
 * before any pixels are decoded, and large ones are decoded scaled down to VIEW_PIXELS.
 * CopyPicture brings a picture into the folder through a locked part file, and the constructor
 * removes parts that no copy holds.
 */
#include "pages/emap/CMapStore.h"

#include "pages/emap/CCancellableDevice.h"
#include "pages/emap/CMapPictureHeader.h"
#include "pages/emap/CPixelDataFilter.h"
#include "pages/emap/CScaledBmpReader.h"
#include "pages/emap/CScaledPngReader.h"

#include "model/StoreResult.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"
#include "model/XmlRecordFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sys/file.h>
#include <vector>

namespace {

const qint64 kMaxDeviceId = 0xFFFFFFFFll; // device ids are unsigned 32-bit
// Far beyond any picture, near enough to zero that a scene's sums stay small.
const qint64 kPositionLimit = 1 << 24;

// The leading decimal number of an attribute (0 without digits, saturated beyond 64 bits);
// false when the attribute is absent.
bool readNumber(const TiXmlElement *e, const char *name, qint64 *out)
{
    // A null element counts as an absent attribute, so the result of a failed lookup can be passed
    // straight in.
    const char *v = e ? e->Attribute(name) : nullptr;
    if (!v)
        return false;
    *out = std::strtoll(v, nullptr, 10);
    return true;
}

void setNumber(TiXmlElement *e, const char *name, qint64 value)
{
    e->SetAttribute(name, QByteArray::number(value).constData());
}

// An absent or unreadable attribute gives 0. The clamp keeps the int cast from overflowing:
// "99999999999" becomes 16777216.
int position(const TiXmlElement *e, const char *name)
{
    qint64 v = 0;
    readNumber(e, name, &v);
    return static_cast<int>(qBound(-kPositionLimit, v, kPositionLimit));
}

// From the first child named `first`, that child and every following element.
QList<TiXmlElement *> walk(TiXmlElement *parent, const char *first)
{
    QList<TiXmlElement *> out;
    // Only the start is chosen by name. After the first `first` child, every following sibling is
    // taken whatever its name: for children X, IMG, Y, IMG the result is IMG, Y, IMG.
    for (TiXmlElement *e = parent ? parent->FirstChildElement(first) : nullptr; e; e = e->NextSiblingElement())
        out << e;
    return out;
}

// Elements without an id never match. When ids repeat, the earliest element in the list wins.
TiXmlElement *findById(const QList<TiXmlElement *> &elements, qint64 id)
{
    for (TiXmlElement *e : elements) {
        qint64 v = 0;
        if (readNumber(e, "id", &v) && v == id)
            return e;
    }
    return nullptr;
}

// Every child element in document order; a null parent gives an empty list.
QList<TiXmlElement *> children(TiXmlElement *parent)
{
    QList<TiXmlElement *> out;
    for (TiXmlElement *e = parent ? parent->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        out << e;
    return out;
}

} // namespace

// Parts left by an unfinished copy are removed first. The skeleton makes the store usable, with
// empty containers, before Load is called.
CMapStore::CMapStore(const QString &dataDir) : m_dataDir(dataDir)
{
    RemoveLeftCopies(dataDir);
    buildSkeleton();
}

QString CMapStore::MapFolder(const QString &dataDir)
{
    // The trailing slash lets a file name be appended directly.
    return dataDir + QStringLiteral("/maps/");
}

QString CMapStore::PicturePath(const TiXmlElement *picture) const
{
    return PicturePath(XmlRecordFile::Attribute(picture, "image"));
}

QString CMapStore::PicturePath(const QString &image) const
{
    // Only a file of the map folder, whatever a hand-written file says.
    const QString name = QFileInfo(image).fileName();
    // QFileInfo::fileName drops any directory part, so "../x/a.png" becomes "a.png". A name ending
    // in a slash gives an empty path, which callers treat as missing.
    return name.isEmpty() ? QString() : MapFolder() + name;
}

bool CMapStore::FindPictureFile(const QString &image, PictureFile *file, PictureCheck *refused) const
{
    const auto refuse = [refused](PictureCheck why) {
        if (refused)
            *refused = why;
        return false;
    };
    const QString path = PicturePath(image);
    if (path.isEmpty())
        return refuse(PICTURE_MISSING);
    // A link in the map folder is followed only to a file that is there too.
    const QString folder = QDir(MapFolder()).canonicalPath();
    // canonicalFilePath is empty for a file that does not exist, and so is the info's path. Such a
    // path fails the prefix test below and counts as missing.
    const QFileInfo info(QFileInfo(path).canonicalFilePath());
    // The slash is appended so that a sibling folder sharing the prefix, such as "maps2", does not
    // pass.
    if (folder.isEmpty() || !info.filePath().startsWith(folder + QLatin1Char('/')))
        return refuse(PICTURE_MISSING);
    // A pipe would block the start, which builds the map dialog.
    if (!info.isFile())
        return refuse(PICTURE_NOT_A_FILE);
    if (info.size() > MAX_PICTURE_BYTES)
        return refuse(PICTURE_TOO_LARGE);
    // Path, modification time (ms since epoch) and size all come from the same resolved QFileInfo;
    // `file` is left untouched on any refusal.
    file->path = info.filePath();
    file->stamp = info.lastModified().toMSecsSinceEpoch();
    file->bytes = info.size();
    return true;
}

namespace {

// Computed in 64 bits, so 100000 x 100000 gives 10^10 without overflow.
qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// The checks run in order. An invalid size means the content is not of the kind its name says.
// Beyond MAX_PICTURE_PIXELS a picture is refused outright. Beyond VIEW_PIXELS it is refused only
// when its format cannot be read scaled.
CMapStore::PictureCheck checkHeader(const CMapPictureHeader::Header &header)
{
    if (!header.size.isValid())
        return CMapStore::PICTURE_NOT_ITS_KIND;
    if (pixelsOf(header.size) > CMapStore::MAX_PICTURE_PIXELS)
        return CMapStore::PICTURE_TOO_MANY_PIXELS;
    if (pixelsOf(header.size) > CMapStore::VIEW_PIXELS && !header.readScaled)
        return CMapStore::PICTURE_READ_WHOLE;
    return CMapStore::PICTURE_TAKEN;
}

// A copy being written: removed unless it took its name. Locked while it is open, so that a part
// left by a copy that never ended (the program's end, a crash) is told from one being written.
struct PartFile
{
    QFile file;
    bool renamed = false;
    PartFile() = default;
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;
    // Closed before removal. An empty name means the part was never opened or was given up, and
    // nothing is removed.
    ~PartFile()
    {
        file.close();
        if (!renamed && !file.fileName().isEmpty())
            QFile::remove(file.fileName());
    }
    enum Opening { OPENED, NAME_TAKEN, FAILED };
    // Opens a new part under `name`, which is taken when a file of that name is there, or went to
    // a cleaner before it was locked.
    Opening Open(const QString &name)
    {
        file.setFileName(name);
        // NewOnly fails when the name exists, which tells a taken name apart from any other
        // failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return QFileInfo::exists(name) ? NAME_TAKEN : FAILED;
        // Where no locks are kept, it goes unlocked.
        const bool locked = ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
        // Kept when locked, or when locking failed for another reason than a holder. The file must
        // still be there: RemoveLeftCopies removes any part it can lock, and it may have done so
        // between the open and the lock. Otherwise the caller tries another name.
        if ((locked || errno != EWOULDBLOCK) && QFileInfo::exists(name))
            return OPENED;
        file.close();
        return NAME_TAKEN;
    }
};

// What a copy's part is named: ".<name>.<8 hex digits>.part".
const QRegularExpression &partName()
{
    // Example match: ".plan.png.0a1b2c3d.part". CopyPicture pads its random number to eight hex
    // digits, which QString::arg writes in lower case, so every part it makes has this form.
    static const QRegularExpression name(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.part$"));
    return name;
}

// Opens a picture file through the guarded reader and checks its header; `file` stays open (at
// its start) when the picture is taken.
CMapStore::PictureCheck openPicture(const QString &path, QFile *file, QSize *size)
{
    // Cheap checks come first (exists, is a file, byte size, kind by name). Only then is the file
    // opened and its header read.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return CMapStore::PICTURE_NOT_A_FILE;
    if (!info.exists())
        return CMapStore::PICTURE_MISSING;
    if (info.size() > CMapStore::MAX_PICTURE_BYTES)
        return CMapStore::PICTURE_TOO_LARGE;
    const QByteArray format = CMapPictureHeader::FormatOfName(path);
    if (format.isEmpty())
        return CMapStore::PICTURE_UNKNOWN_KIND;
    // Each reader result maps to a check, and any result not listed counts as missing.
    switch (XmlFileReader::Open(path, CMapStore::MAX_PICTURE_BYTES, file)) {
    case XmlFileReader::LOADED: break;
    case XmlFileReader::NOT_A_FILE: return CMapStore::PICTURE_NOT_A_FILE;
    case XmlFileReader::DAMAGED: return CMapStore::PICTURE_TOO_LARGE;
    default: return CMapStore::PICTURE_MISSING;
    }
    const CMapPictureHeader::Header header = CMapPictureHeader::Inspect(file, format);
    const CMapStore::PictureCheck check = checkHeader(header);
    if (check == CMapStore::PICTURE_TAKEN && size)
        *size = header.size;
    // A taken picture is rewound for its caller; if the seek fails, it is reported as missing
    // rather than handed over at the wrong position.
    return check == CMapStore::PICTURE_TAKEN && !file->seek(0) ? CMapStore::PICTURE_MISSING : check;
}

} // namespace

CMapStore::PictureCheck CMapStore::CheckPicture(const QString &path, QSize *size)
{
    QFile file;
    // The file closes when this function returns; only the check and the size come out.
    return openPicture(path, &file, size);
}

// The scale keeps the aspect ratio. For a picture of 4 x VIEW_PIXELS the factor is 0.5, halving
// both sides. Truncation keeps the result within VIEW_PIXELS, and qMax keeps a thin picture at
// least one pixel wide.
QSize CMapStore::ViewSize(QSize size)
{
    const qint64 pixels = pixelsOf(size);
    if (pixels <= VIEW_PIXELS)
        return size;
    const double factor = std::sqrt(double(VIEW_PIXELS) / double(pixels));
    return QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
}

QImage CMapStore::DecodePicture(const QString &path, QSize size, const std::atomic<bool> *cancelled)
{
    const QByteArray format = CMapPictureHeader::FormatOfName(path);
    QFile file;
    if (format.isEmpty() || XmlFileReader::Open(path, MAX_PICTURE_BYTES, &file) != XmlFileReader::LOADED)
        return QImage();
    // Every read goes through this wrapper, which carries the byte bound and the cancel flag;
    // Unbuffered keeps the wrapper from reading ahead of the decoders.
    CCancellableDevice device(&file, MAX_PICTURE_BYTES, cancelled);
    if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QImage();
    // Checked again: the file may have changed since its size was read.
    const CMapPictureHeader::Header header = CMapPictureHeader::Inspect(&device, format);
    const QSize whole = header.size;
    if (checkHeader(header) != PICTURE_TAKEN || !device.seek(0))
        return QImage();
    if (!size.isValid())
        size = whole;
    // A size over VIEW_PIXELS is never decoded, whether it was asked for or is the whole picture;
    // a caller wanting a large picture asks for ViewSize of it.
    if (pixelsOf(size) > VIEW_PIXELS)
        return QImage();
    // Each reader reads from the file's start, and only what makes the pixels: a reader keeps
    // whatever else it is given (a PNG's text, a JPEG's comments), which costs far more than its
    // place in the file.
    CPixelDataFilter filtered(&device, format);
    // Rewinds and, for formats CPixelDataFilter filters, reopens the filter over the device. Each
    // decoding attempt calls it, so a failed scaled read leaves nothing half-consumed for the
    // general reader; it returns null when either step fails.
    const auto fromStart = [&device, &filtered, &format]() -> QIODevice * {
        if (!device.seek(0))
            return nullptr;
        if (!CPixelDataFilter::Filters(format))
            return &device;
        filtered.close();
        return filtered.open(QIODevice::ReadOnly) ? &filtered : nullptr;
    };
    // PNG and BMP have readers of their own for a scaled size. Other formats, and those readers
    // when they give no picture, fall through to QImageReader.
    if (size != whole) {
        QImage scaled;
        bool damaged = false;
        QIODevice *in = fromStart();
        if (!in)
            return QImage();
        if (format == "png") {
            const CScaledPngReader::Result read = CScaledPngReader::Read(in, size, &scaled, cancelled);
            damaged = read == CScaledPngReader::DAMAGED;
        } else if (format == "bmp") {
            const CScaledBmpReader::Result read = CScaledBmpReader::Read(in, size, &scaled, cancelled);
            damaged = read == CScaledBmpReader::DAMAGED;
        }
        if (!scaled.isNull())
            return scaled;
        // A null result without damage lets the general reader try; damage ends the attempt.
        if (damaged)
            return QImage();
    }
    // The general reader holds the whole picture, and a JPEG's frame at the nearest eighth above
    // the size asked: only within the bound, or for a JPEG it reads scan line by scan line.
    if (pixelsOf(whole) > VIEW_PIXELS && !(format == "jpeg" && header.readScaled))
        return QImage();
    QIODevice *in = fromStart();
    if (!in)
        return QImage();
    QImageReader reader(in, format);
    // The format comes only from the file name, never from sniffing the content.
    reader.setAutoDetectImageFormat(false);
    if (size != whole)
        reader.setScaledSize(size);
    QImage image = reader.read();
    // A read that was cancelled may have stopped partway, so its picture is dropped.
    return device.Cancelled() ? QImage() : image;
}

QImage CMapStore::ReadPicture(const QString &image) const
{
    PictureFile file;
    // Only a file that passes FindPictureFile is decoded, with the default size and no cancel
    // flag.
    return FindPictureFile(image, &file) ? DecodePicture(file.path) : QImage();
}

// ---------------------------------------------------------------- the file

CMapStore::LoadResult CMapStore::Load(StoresReadInPart *readInPart)
{
    // The token taken before loading, the path, the number of spots and pictures that loaded, and
    // a callback that saves this store are all handed to StoresReadInPart.
    const int begun = StoresReadInPart::LoadBegins();
    const LoadResult result = load();
    int kept = 0;
    for (TiXmlElement *scene : Scenes())
        kept += Spots(scene).size();
    m_readInPart = StoresReadInPart::RegisterIfKept(readInPart, begun, FilePath(), kept + Pictures().size(),
                                                    [this] { return Save() == STORE_OK; });
    return result;
}

CMapStore::LoadResult CMapStore::load()
{
    // Everything from an earlier load is reset, so Load can run again on the same store.
    m_problems.clear();
    m_keptAs.clear();
    m_root = m_globalId = m_imgInfo = m_mapInfo = nullptr;
    m_counter = FIRST_GLOBAL_ID;

    const QString path = FilePath();
    LoadResult result = SKELETON;
    switch (XmlDocumentFile::Load(path, &m_doc, &m_keptAs)) {
    case XmlDocumentFile::LOADED: result = LOADED; break;
    case XmlDocumentFile::LOADED_DAMAGED:
        result = LOADED_DAMAGED;
        note(QStringLiteral("damaged; what was read before the damage is used, the file was kept as \"%1\"")
                 .arg(m_keptAs));
        break;
    case XmlDocumentFile::NOT_LOADED_DAMAGED:
        result = SKELETON_DAMAGED;
        note(QStringLiteral("damaged, nothing could be read; the file was kept as \"%1\"").arg(m_keptAs));
        break;
    case XmlDocumentFile::NOT_A_FILE: note(QStringLiteral("not a file; no maps")); break;
    default: break;
    }
    if (result >= 0) {
        m_root = m_doc.FirstChildElement("EMAPDATA");
        if (!m_root) {
            // Some other file: a save would replace it, so it is kept first.
            if (m_keptAs.isEmpty())
                m_keptAs = XmlFileReader::KeepAside(path);
            note(QStringLiteral("no EMAPDATA; the file was kept as \"%1\"").arg(m_keptAs));
            result = SKELETON_DAMAGED;
        }
    }
    // With no root, the store falls back to the skeleton but keeps the result, so the caller still
    // learns why.
    if (!m_root) {
        buildSkeleton();
        return result;
    }
    takeContainers();
    QSet<qint64> maps;
    // Scenes are only checked here, never removed. A missing or out-of-range id, a repeated id and
    // each skipped spot are all noted.
    for (TiXmlElement *scene : Scenes()) {
        qint64 id = 0;
        if (!readNumber(scene, "id", &id) || id < 0 || id > INT_MAX)
            note(QStringLiteral("a SCENE without a picture id"));
        else if (maps.contains(id))
            note(QStringLiteral("SCENE %1 stands twice; the first is used").arg(id));
        maps.insert(id);
        QStringList skipped;
        Spots(scene, &skipped);
        for (const QString &why : qAsConst(skipped))
            note(QStringLiteral("SCENE %1: %2").arg(id).arg(why));
    }
    // A clean read that noted anything becomes LOADED_INCOMPLETE; every other result passes
    // through unchanged.
    return result == LOADED && !m_problems.isEmpty() ? LOADED_INCOMPLETE : result;
}

namespace {
// Every map store writes the same file: its saves are told as one.
SaveTroubleNotice &MapSaveNotice()
{
    // One static notice shared by all stores, so their successes and failures are reported
    // together.
    static SaveTroubleNotice notice(false);
    return notice;
}
} // namespace

void CMapStore::SetSaveListener(SaveTroubleNotice::Listener listener)
{
    MapSaveNotice().SetListener(std::move(listener));
}

// The notice hears of every attempt, good or bad. On failure m_error holds the reason, with its
// own wording when the file would be too large.
int CMapStore::Save()
{
    m_error.clear();
    XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
    if (!QDir().mkpath(MapFolder()))
        m_error = QStringLiteral("cannot create the folder \"%1\"").arg(MapFolder());
    else if (!XmlFileWriter::Write(FilePath(), XmlFileWriter::Render(m_doc), &why))
        m_error = why == XmlFileWriter::TOO_LARGE
            ? QStringLiteral("\"%1\" would be larger than the program reads back at its start").arg(FilePath())
            : QStringLiteral("cannot write \"%1\"").arg(FilePath());
    MapSaveNotice().Saved(m_error.isEmpty(), FilePath(), why == XmlFileWriter::TOO_LARGE);
    if (m_error.isEmpty())
        return STORE_OK;
    qWarning("map.info not saved: %s", qUtf8Printable(m_error));
    return STORE_WRITE_FAILED;
}

void CMapStore::buildSkeleton()
{
    // Clear deletes the old document's elements, so any element pointer taken before is gone with
    // it.
    m_doc.Clear();
    m_root = new TiXmlElement("EMAPDATA");
    m_doc.LinkEndChild(m_root);
    m_globalId = new TiXmlElement("GlobalID");
    setNumber(m_globalId, "id", FIRST_GLOBAL_ID);
    m_root->LinkEndChild(m_globalId);
    m_imgInfo = new TiXmlElement("IMGINFO");
    m_root->LinkEndChild(m_imgInfo);
    m_mapInfo = new TiXmlElement("MAPINFO");
    m_root->LinkEndChild(m_mapInfo);
    m_counter = FIRST_GLOBAL_ID;
}

// The first of each container; a missing one is added empty in its place, so that what the file
// does hold still loads and every later change has somewhere to go.
void CMapStore::takeContainers()
{
    // Only the first element of each name is used; later ones stay in the file untouched.
    m_globalId = m_root->FirstChildElement("GlobalID");
    m_imgInfo = m_root->FirstChildElement("IMGINFO");
    m_mapInfo = m_root->FirstChildElement("MAPINFO");
    const bool hadGlobalId = m_globalId != nullptr;
    // With no anchor, ensureChild puts GlobalID first; each later container goes after the one
    // before it, keeping the order GlobalID, IMGINFO, MAPINFO.
    if (!m_globalId)
        m_globalId = ensureChild("GlobalID", nullptr);
    if (!m_imgInfo)
        m_imgInfo = ensureChild("IMGINFO", m_globalId);
    if (!m_mapInfo)
        m_mapInfo = ensureChild("MAPINFO", m_imgInfo);

    // Ids are never given twice: the counter starts above every picture the file holds.
    qint64 counter = FIRST_GLOBAL_ID;
    const bool hasId = readNumber(m_globalId, "id", &counter);
    // A GlobalID that was missing has already been noted by ensureChild, so only one present
    // without an id is noted here.
    if (!hasId && hadGlobalId)
        note(QStringLiteral("GlobalID without id"));
    counter = qBound<qint64>(0, counter, INT_MAX);
    const qint64 fileCounter = counter;
    // Example: GlobalID id 5 with pictures 3 and 9 gives a counter of 9. That is noted, and
    // GlobalID is rewritten as 9.
    for (TiXmlElement *picture : children(m_imgInfo)) {
        qint64 id = 0;
        if (readNumber(picture, "id", &id) && id > counter)
            counter = qMin<qint64>(id, INT_MAX);
    }
    if (hasId && counter > fileCounter)
        note(QStringLiteral("pictures above GlobalID %1: ids go on from %2").arg(fileCounter).arg(counter));
    m_counter = static_cast<int>(counter);
    // Written back when the id was absent, raised above the file's value or clamped, so a save
    // records the counter in use.
    if (!hasId || m_counter != fileCounter)
        setNumber(m_globalId, "id", m_counter);
}

TiXmlElement *CMapStore::ensureChild(const char *name, TiXmlElement *after)
{
    note(QStringLiteral("no %1").arg(QLatin1String(name)));
    // TinyXML's Insert calls add a copy of this local element, and the copy is what is returned.
    const TiXmlElement element(name);
    if (after)
        return m_root->InsertAfterChild(after, element)->ToElement();
    if (TiXmlNode *first = m_root->FirstChild())
        return m_root->InsertBeforeChild(first, element)->ToElement();
    return m_root->InsertEndChild(element)->ToElement();
}

void CMapStore::note(const QString &problem)
{
    m_problems << problem;
    qWarning("map.info: %s", qUtf8Printable(problem));
}

// ---------------------------------------------------------------- pictures

QList<TiXmlElement *> CMapStore::Pictures() const
{
    // Walks from the first IMG, so an element before it is left out.
    return walk(m_imgInfo, "IMG");
}

TiXmlElement *CMapStore::FindPicture(int id) const
{
    // Unlike Pictures, any child of IMGINFO with that id matches, whatever its name.
    return findById(children(m_imgInfo), id);
}

TiXmlElement *CMapStore::AddPicture(const QString &name, const QString &image, const QString &desc)
{
    // At INT_MAX no new picture is made, so no id is ever given twice.
    if (m_counter >= INT_MAX)
        return nullptr;
    ++m_counter;
    auto *picture = new TiXmlElement("IMG");
    setNumber(picture, "id", m_counter);
    XmlRecordFile::SetAttribute(picture, "name", name);
    XmlRecordFile::SetAttribute(picture, "image", image);
    XmlRecordFile::SetAttribute(picture, "desc", desc);
    setNumber(picture, "parentid", 0);
    m_imgInfo->LinkEndChild(picture);
    // GlobalID follows each new id at once, so the next save carries it even if the picture is
    // removed later.
    setNumber(m_globalId, "id", m_counter);
    return picture;
}

void CMapStore::RemovePicture(TiXmlElement *picture)
{
    // Only a child of IMGINFO is removed. TinyXML's RemoveChild deletes the element, so the
    // pointer is invalid afterwards.
    if (picture && picture->Parent() == m_imgInfo)
        m_imgInfo->RemoveChild(picture);
}

CMapStore::Copied CMapStore::CopyPicture(const QString &dataDir, const QString &source,
                                         const std::atomic<bool> *cancelled,
                                         const std::function<void(qint64, qint64)> &progress)
{
    Copied out;
    QFile file;
    // The source is checked, header included, before anything is written.
    out.check = openPicture(source, &file, nullptr);
    if (out.check != PICTURE_TAKEN)
        return out;
    const QString folder = MapFolder(dataDir);
    const QString name = QFileInfo(source).fileName();
    const QString target = folder + name;
    if (!QDir().mkpath(folder)) {
        out.error = QStringLiteral("cannot create the folder \"%1\"").arg(folder);
        return out;
    }
    // A file of that name stays; the picture refers to it.
    const QFileInfo there(target);
    // Any entry of that name counts as copied without writing, even a dangling link.
    if (there.exists() || there.isSymLink()) {
        out.copied = true;
        out.name = name;
        return out;
    }
    // Written under a name no picture has, and named only when whole; removed otherwise.
    PartFile partFile;
    QFile &part = partFile.file;
    PartFile::Opening opening = PartFile::NAME_TAKEN;
    // Up to 16 random names are tried, a new one each time a name was taken; any other failure
    // stops at once.
    for (int attempt = 0; attempt < 16 && opening == PartFile::NAME_TAKEN; ++attempt)
        opening = partFile.Open(folder
                                + QStringLiteral(".%1.%2.part")
                                      .arg(name)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    if (opening != PartFile::OPENED) {
        out.error = part.errorString();
        // With the name cleared, the destructor removes nothing it did not create.
        part.setFileName(QString());
        return out;
    }
    // The copy is whole when it holds what the file held at the start: a file that shrinks or
    // grows meanwhile is another picture than the one checked, or a half of one.
    const qint64 whole = file.size();
    std::vector<char> chunk(size_t(1) << 20);
    qint64 done = 0;
    for (;;) {
        if (cancelled && cancelled->load()) {
            out.error = QStringLiteral("cancelled");
            return out;
        }
        // A byte past the size it began with tells a file that grew.
        const qint64 n = file.read(chunk.data(), qMin<qint64>(qint64(chunk.size()), whole - done + 1));
        if (n < 0) {
            out.error = file.errorString();
            return out;
        }
        // Bytes past the starting size are counted but never written, so `done` can only exceed
        // `whole` when the file grew.
        if (n == 0 || done + n > whole) {
            done += n;
            break;
        }
        done += n;
        if (part.write(chunk.data(), n) != n) {
            out.error = part.errorString();
            return out;
        }
        if (progress)
            progress(done, whole);
    }
    if (done != whole) {
        out.error = QStringLiteral("the file changed while it was copied (%1 bytes at the start, %2 read)")
                        .arg(whole)
                        .arg(done > whole ? QStringLiteral("more") : QString::number(done));
        return out;
    }
    if (!part.flush()) {
        out.error = part.errorString();
        return out;
    }
    // Permissions are carried over from the source.
    part.setPermissions(file.permissions());
    part.close();
    // Checked again after close, so a cancel during the last write still leaves no file under the
    // picture's name.
    if (cancelled && cancelled->load()) {
        out.error = QStringLiteral("cancelled");
        return out;
    }
    // Never over a file of that name, should one have come meanwhile: it stays, as above.
    partFile.renamed = QFile::rename(part.fileName(), target);
    if (!partFile.renamed && !QFileInfo::exists(target)) {
        out.error = QStringLiteral("cannot name the copy \"%1\"").arg(target);
        return out;
    }
    out.copied = true;
    out.name = name;
    return out;
}

void CMapStore::RemoveLeftCopies(const QString &dataDir)
{
    const QDir folder(MapFolder(dataDir));
    // Hidden files are listed because every part name begins with a dot; links are skipped.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!partName().match(name).hasMatch())
            continue;
        // One being written is locked by its copy.
        QFile part(folder.filePath(name));
        // A lock obtained means no copy holds this part; one held by a running copy fails the lock
        // and stays.
        if (part.open(QIODevice::ReadOnly) && ::flock(part.handle(), LOCK_EX | LOCK_NB) == 0)
            QFile::remove(part.fileName());
    }
}

// ---------------------------------------------------------------- maps

QList<TiXmlElement *> CMapStore::Scenes() const
{
    return walk(m_mapInfo, "SCENE");
}

TiXmlElement *CMapStore::FindScene(int id) const
{
    return findById(Scenes(), id);
}

TiXmlElement *CMapStore::AddScene(int id)
{
    // An existing scene with that id is returned, so no id is added twice.
    if (TiXmlElement *scene = FindScene(id))
        return scene;
    auto *scene = new TiXmlElement("SCENE");
    setNumber(scene, "id", id);
    m_mapInfo->LinkEndChild(scene);
    return scene;
}

void CMapStore::RemoveScene(TiXmlElement *scene)
{
    if (scene && scene->Parent() == m_mapInfo)
        m_mapInfo->RemoveChild(scene);
}

// ---------------------------------------------------------------- spots

qint64 CMapStore::SpotKey(qint64 id, int channelType, int channel)
{
    // Example: device 7, channel type 1, channel 3 gives 7*1024 + 512 + 3 = 7683. The largest
    // device id times 1024 still fits in 64 bits.
    return id * 1024 + channelType * 512 + channel;
}

bool CMapStore::ReadSpot(TiXmlElement *element, MapSpot *spot, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The spot's kind comes from the element's name. On refusal `spot` is left untouched and `why`
    // says which rule failed.
    const QString kind = QString::fromUtf8(element->Value());
    MapSpot s;
    s.element = element;
    if (!readNumber(element, "id", &s.id))
        return refuse(kind + QStringLiteral(" without id"));
    if (kind == QLatin1String("IDEV")) {
        s.kind = MapSpot::DEVICE;
        qint64 channel = 0, channelType = 0;
        if (!readNumber(element, "channel", &channel) || !readNumber(element, "channelType", &channelType))
            return refuse(QStringLiteral("IDEV %1 without channel").arg(s.id));
        if (s.id < 0 || s.id > kMaxDeviceId)
            return refuse(QStringLiteral("IDEV: device id %1 out of range").arg(s.id));
        if (channel < 0 || channel > MAX_CHANNEL || (channelType != 0 && channelType != 1))
            return refuse(
                QStringLiteral("IDEV %1: channel %2 of type %3 out of range").arg(s.id).arg(channel).arg(channelType));
        s.channel = static_cast<int>(channel);
        s.channelType = static_cast<int>(channelType);
    } else if (kind == QLatin1String("IIMG")) {
        s.kind = MapSpot::LINK;
        if (s.id < 0 || s.id > INT_MAX)
            return refuse(QStringLiteral("IIMG: picture id %1 out of range").arg(s.id));
        s.name = XmlRecordFile::Attribute(element, "name");
    } else {
        return refuse(kind + QStringLiteral(" is no spot"));
    }
    // Positions are read clamped to the position limit, and an absent one reads as 0.
    s.posx = position(element, "posx");
    s.posy = position(element, "posy");
    *spot = s;
    return true;
}

QList<MapSpot> CMapStore::Spots(TiXmlElement *scene, QStringList *skipped)
{
    QList<MapSpot> out;
    QSet<qint64> keys;
    for (TiXmlElement *e : children(scene)) {
        MapSpot spot;
        QString why;
        // The first spot of each key is kept; a later one with the same key is skipped with its
        // reason, whatever its kind.
        if (!ReadSpot(e, &spot, &why)) {
            if (skipped)
                *skipped << why;
        } else if (keys.contains(spot.Key())) {
            if (skipped)
                *skipped << QStringLiteral("%1 %2: key %3 stands twice")
                                .arg(QString::fromUtf8(e->Value()))
                                .arg(spot.id)
                                .arg(spot.Key());
        } else {
            keys.insert(spot.Key());
            out << spot;
        }
    }
    return out;
}

TiXmlElement *CMapStore::AddDeviceSpot(TiXmlElement *scene, qint64 deviceId, int channel, int channelType, QPoint pos)
{
    // These are the same ranges ReadSpot applies, so every spot written here reads back.
    if (!scene || deviceId < 0 || deviceId > kMaxDeviceId || channel < 0 || channel > MAX_CHANNEL
        || (channelType != 0 && channelType != 1))
        return nullptr;
    const qint64 key = SpotKey(deviceId, channelType, channel);
    for (const MapSpot &spot : Spots(scene))
        if (spot.Key() == key)
            return nullptr;
    auto *e = new TiXmlElement("IDEV");
    setNumber(e, "id", deviceId);
    setNumber(e, "channel", channel);
    setNumber(e, "channelType", channelType);
    setNumber(e, "posx", pos.x());
    setNumber(e, "posy", pos.y());
    scene->LinkEndChild(e);
    return e;
}

TiXmlElement *CMapStore::AddLinkSpot(TiXmlElement *scene, const TiXmlElement *picture, QPoint pos)
{
    qint64 id = 0, sceneId = 0;
    if (!scene || !readNumber(picture, "id", &id) || id < 0 || id > INT_MAX || !readNumber(scene, "id", &sceneId))
        return nullptr;
    // A link to its own map is refused, and so is one to a map that already links straight back to
    // this one.
    if (id == sceneId || linksTo(static_cast<int>(id), sceneId))
        return nullptr;
    // A link's key uses type 0 and channel 0, so a link to picture 7 shares key 7168 with device
    // 7's channel 0 of type 0, and in one scene the second of these is refused.
    const qint64 key = SpotKey(id, 0, 0);
    for (const MapSpot &spot : Spots(scene))
        if (spot.Key() == key)
            return nullptr;
    auto *e = new TiXmlElement("IIMG");
    setNumber(e, "id", id);
    setNumber(e, "posx", pos.x());
    setNumber(e, "posy", pos.y());
    // The name is copied only when the picture has one.
    if (picture->Attribute("name"))
        XmlRecordFile::SetAttribute(e, "name", XmlRecordFile::Attribute(picture, "name"));
    scene->LinkEndChild(e);
    return e;
}

bool CMapStore::linksTo(int fromMap, qint64 toMap) const
{
    // A map that does not exist gives a null scene and an empty spot list, so it links nowhere.
    for (const MapSpot &spot : Spots(FindScene(fromMap)))
        if (spot.kind == MapSpot::LINK && spot.id == toMap)
            return true;
    return false;
}

void CMapStore::MoveSpot(TiXmlElement *spot, QPoint pos)
{
    // Written without clamping; position() clamps the values when they are read back.
    setNumber(spot, "posx", pos.x());
    setNumber(spot, "posy", pos.y());
}

void CMapStore::RemoveSpot(TiXmlElement *spot)
{
    // TinyXML's RemoveChild deletes the element, so callers must drop every pointer to it; a spot
    // with no parent is left alone.
    if (spot && spot->Parent())
        spot->Parent()->RemoveChild(spot);
}
