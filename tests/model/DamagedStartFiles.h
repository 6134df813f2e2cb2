#pragma once
// The table of damaged start files: each file the program reads at start replaced by a damaged
// variant before the program, as main() builds it, starts on a folder written by hand. Nothing may
// crash or hang, and no record is lost without a kept copy that the operator is told of.

#include "StartTree.h"

#include <QtTest>
#include <sys/stat.h>

namespace DamagedStartFiles {

// The files of a fresh installation (StartTree::writeSound) ...
const QStringList kStores = {"Organization/Config.ini",   "Organization/data.xml",     "Organization/alarmlink.xml",
                             "Organization/userinfo.xml", "Organization/roleinfo.xml", "Organization/userlist.xml",
                             "bin/SDK/SDKInfo.xml"};
// ... and those an installation in use adds (StartTree::writeSoundInUse).
const QStringList kFilesInUse = {"Organization/viewinfo.xml",  "Organization/MonitorScheme.xml",
                                 "Organization/backup.xml",    "Organization/backupPeriod.xml",
                                 "Organization/LastPage.xml",  "Organization/preview.xml",
                                 "Organization/maps/map.info", "Organization/maps/plan.png"};
const int kDeep = 100000;
const int kManyAttributes = 100000;
const qint64 kHuge = 200LL << 20;

// What stands in place of a file.
enum Form { TEXT, PIPE, FOLDER, HUGE }; // HUGE: the text, then zeros up to 200 MB (written sparse)

// The window's own files of the last run: written anew at every end with what the run restored.
inline bool WindowState(const QString &file)
{
    return file.endsWith("LastPage.xml") || file.endsWith("preview.xml");
}

// Written anew at every end, whatever the start read.
inline bool WrittenAtTheEnd(const QString &file)
{
    return file.endsWith(".ini") || WindowState(file);
}

// Before the k-th element of the text (1 = the first after the declaration).
inline QByteArray BeforeElement(QByteArray text, int k, const QByteArray &insert)
{
    int at = -1;
    for (int i = 0; i < text.size() - 1 && k > 0; ++i) {
        if (text.at(i) == '<' && (std::isalpha(static_cast<unsigned char>(text.at(i + 1))))) {
            at = i;
            --k;
        }
    }
    return text.insert(at, insert);
}

inline QByteArray Garbage()
{
    QByteArray bytes;
    quint32 x = 2463534242u;
    for (int i = 0; i < 600; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.append(char(x & 0xff));
    }
    return bytes;
}

inline QByteArray ManyAttributes()
{
    QByteArray element = "<a";
    for (int i = 0; i < kManyAttributes; ++i)
        element += " a" + QByteArray::number(i) + "=\"\"";
    return element + " />";
}

inline ino_t Inode(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Whether the file holds `text` as it was written in `form` (a huge one: its size and beginning).
inline bool Holds(const QString &path, const QByteArray &text, int form)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    if (form != HUGE)
        return f.readAll() == text;
    return f.size() == kHuge && f.read(text.size()) == text;
}

// A sound tree, fresh or in use, and what its files hold.
inline QMap<QString, QByteArray> WriteSound(const StartTree &tree, bool inUse)
{
    if (inUse)
        tree.writeSoundInUse();
    else
        tree.writeSound();
    QMap<QString, QByteArray> contents;
    for (const QString &file : inUse ? kStores + kFilesInUse : kStores)
        contents[file] = tree.read(file);
    return contents;
}

// The sound files other than `except` are as they were (the settings and the window's own files
// are written by every run).
inline void VerifyUnchanged(const StartTree &tree, const QMap<QString, QByteArray> &before,
                            const QString &except = QString())
{
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (it.key() != except && !WrittenAtTheEnd(it.key()))
            QVERIFY2(tree.read(it.key()) == it.value(), qPrintable(it.key() + " was written"));
    }
}

// Whether the run ended as a start ends, without a sanitizer report.
inline void VerifyCleanRun(const StartRun &r)
{
    QVERIFY2(r.finished, "the start hung");
    QVERIFY2(!r.crashed, r.output.constData());
    QVERIFY2(!r.output.contains("AddressSanitizer") && !r.output.contains("runtime error"), r.output.constData());
    QVERIFY2(r.exitCode == 0 || r.exitCode == StartTree::kMainWindowClosed, r.output.constData());
}

// The rows for `files` of a fresh installation or of one in use.
inline void AddRows(const QStringList &files, bool inUse)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("damaged"); // must be kept and told (a store the start reads)

    StartTree sound;
    const QMap<QString, QByteArray> contents = WriteSound(sound, inUse);
    const QByteArray many = ManyAttributes();
    for (const QString &file : files) {
        const QByteArray b = contents.value(file);
        const QByteArray name = QFileInfo(file).fileName().toLatin1();
        // The role store is not read at start: it only must not lose anything. A map picture
        // is only read: a map without its picture is not shown, and nothing is written over it.
        const bool read = !file.endsWith("roleinfo.xml") && !file.endsWith(".png");
        auto row = [&](const char *variant, const QByteArray &text, bool damaged, int form = TEXT) {
            QTest::newRow(name + ": " + variant) << file << text << form << (damaged && read);
        };
        // A pipe or folder in place of the user store ends at the login, which says the file is
        // missing.
        const bool users = file.endsWith("userinfo.xml");
        row("a pipe", QByteArray(), !users, PIPE);
        row("a folder", QByteArray(), !users, FOLDER);
        row("200 MB", b, !users, HUGE);
        row("binary garbage", Garbage(), true);
        if (file.endsWith(".png")) {
            row("cut in the middle", b.left(b.size() / 2), false);
            continue;
        }
        row("NUL bytes after the end", b + QByteArray(3, '\0'), true);
        if (file.endsWith(".ini")) {
            row("cut in the middle", b.left(b.size() / 2), false);
            row("a section never closed", "[Login\n" + b, true);
            continue;
        }
        row("cut in the middle", b.left(b.size() / 2), true);
        row("stray bytes between top-level elements", BeforeElement(b, 1, "}\x01~"), true);
        const int inner = b.lastIndexOf("</");
        row("deep nesting in elements", QByteArray(b).insert(inner, QByteArray("<a>").repeated(kDeep)), true);
        row("many attributes", QByteArray(b).insert(inner, many), true);
        row("cut one byte short", b.left(b.trimmed().size() - 1), true);
        row("stray bytes inside an element", BeforeElement(b, 3, "}\x01~"), false);
        row("stray bytes after the end", b + "}\x02", true);
        row("deep nesting in text", QByteArray(b).insert(inner, QByteArray("<a>/>").repeated(kDeep)), true);
        row("deep nesting in attributes", QByteArray(b).insert(inner, QByteArray("<a x=\"/>\">").repeated(kDeep)),
            true);
    }
}

// One row: the damaged file in a sound tree, the program's start, and what it left.
inline void RunRow(bool inUse)
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(int, form);
    QFETCH(bool, damaged);
    StartTree tree;
    const QMap<QString, QByteArray> before = WriteSound(tree, inUse);
    switch (form) {
    case PIPE: QVERIFY(tree.makePipe(file)); break;
    case FOLDER:
        QVERIFY(QFile::remove(tree.path(file)));
        QVERIFY(QDir().mkpath(tree.path(file)));
        break;
    case HUGE: {
        QVERIFY(tree.write(file, text));
        QFile f(tree.path(file));
        QVERIFY(f.resize(kHuge)); // sparse: no time, no disk
        break;
    }
    default: QVERIFY(tree.write(file, text));
    }
    const ino_t written = Inode(tree.path(file));

    const StartRun r = tree.run();
    VerifyCleanRun(r);
    if (QTest::currentTestFailed())
        return;

    // Every copy kept is told, by its name.
    const QStringList copies = tree.copiesOf(file);
    for (const QString &copy : copies)
        QVERIFY2(r.output.contains(copy.toUtf8()), qPrintable(copy + " was not told:\n" + r.output));
    if (damaged)
        QVERIFY2(r.output.contains(tree.path(file).toUtf8()), qPrintable("the damage was not told:\n" + r.output));
    if (form == TEXT || form == HUGE) {
        const QString folder = QFileInfo(file).path() + "/";
        bool kept = false;
        for (const QString &copy : copies)
            kept = kept || Holds(tree.path(folder + copy), text, form);
        // What a readable window file held came back and is written anew at the end.
        const bool restored = !damaged && WindowState(file);
        QVERIFY2(kept || restored || Holds(tree.path(file), text, form),
                 "the damaged file was replaced without a copy");
        // The adapter list is only read: it needs no copy.
        if (damaged && !file.endsWith("SDKInfo.xml"))
            QVERIFY2(kept, qPrintable("no copy of the damaged file:\n" + r.output));
        // Too large to be read is too large to be copied: the file itself was moved aside.
        if (form == HUGE && kept)
            QCOMPARE(Inode(tree.path(folder + copies.first())), written);
    }
    VerifyUnchanged(tree, before, file);
}

// A sound installation starts and ends with nothing to tell and no file written.
inline void SoundStartWritesNothing(bool inUse)
{
    StartTree tree;
    const QMap<QString, QByteArray> before = WriteSound(tree, inUse);
    const StartRun r = tree.run();
    VerifyCleanRun(r);
    QCOMPARE(r.exitCode, StartTree::kMainWindowClosed);
    QVERIFY2(!r.output.contains("CInformation"), r.output.constData()); // nothing to tell
    VerifyUnchanged(tree, before);
}

} // namespace DamagedStartFiles
