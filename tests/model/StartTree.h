/*
 * Builds a throwaway installation beside the built program tree: a temporary folder whose bin
 * holds a hard link to the program, or a copy of it, and whose Organization holds data files
 * written byte for byte. writeSound lays down the smallest set of files that starts the program,
 * and writeSoundInUse adds a used installation on top of it. The static builders return file
 * bodies, so a test can write one file again with other values. run starts the program offscreen
 * with a switch that ends it after the start, waits, and collects the merged console output and
 * this run's log files into a StartRun. Files must be written before run is called, and the folder
 * with all it holds is removed when the StartTree is destroyed.
 */
#pragma once
// A data folder and program folder written by hand, and the program itself started on them
// headless: every dialog closes as by its close button (its text is printed), the main window
// right after the start.

#include "model/UserRights.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

// What one start of the program left behind. The defaults stand for a run that never reported
// back.
struct StartRun
{
    // False when the wait ran out, even though the process is then killed.
    bool finished = false;
    bool crashed = false;
    // QProcess gives a valid exit code only for a normal exit, so read it only when crashed is
    // false.
    int exitCode = -1;
    QByteArray output;
};

// Every path it hands out lies inside its own temporary folder, so two StartTrees never share
// files.
class StartTree
{
public:
    // The administrator's password in plain text. The files store it only through cipher, keyed on
    // the administrator's name.
    static constexpr const char *kPassword = "Hand#Made1";
    // The main window closed by its close button ends the run with 773; a status keeps 8 bits.
    static constexpr int kMainWindowClosed = 773 & 0xff;

    // Beside the runnable tree, so that the program is linked in rather than copied.
    StartTree() : dir(QStringLiteral(KORVEL_TREE "/../start-tree-XXXXXX"))
    {
        // bin must exist before the program can be linked into it. Organization is where the data
        // files go.
        QDir(dir.path()).mkpath("bin");
        QDir(dir.path()).mkpath("Organization");
        // KORVEL_TREE is fixed when the tests are built and names the tree the program was built
        // into.
        const QByteArray from = QFile::encodeName(QStringLiteral(KORVEL_TREE "/bin/Korvel VMS"));
        const QByteArray to = QFile::encodeName(program());
        // A hard link needs both paths on one filesystem, which is why the folder sits beside the
        // tree. When link fails, the program is copied instead.
        if (::link(from.constData(), to.constData()) != 0)
            QFile::copy(QString::fromLocal8Bit(from), program());
    }
    // The program's name holds a space. QProcess::start with an argument list takes it as one path
    // and does not split it.
    QString program() const { return dir.path() + "/bin/Korvel VMS"; }
    QString path(const QString &relative) const { return dir.path() + "/" + relative; }
    // Creates missing parent folders, then removes whatever is at the path, so that a hard link or
    // a named pipe left there is replaced rather than written through. Returns true only when
    // every byte was written.
    bool write(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile::remove(path(relative));
        QFile f(path(relative));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // A missing or unreadable file gives an empty array, the same as an empty file.
    QByteArray read(const QString &relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // mkfifo fails when anything already exists at the path, so the path is cleared first. The
    // pipe is readable and writable by its owner only.
    bool makePipe(const QString &relative) const
    {
        QFile::remove(path(relative));
        return ::mkfifo(QFile::encodeName(path(relative)).constData(), 0600) == 0;
    }
    // The copies kept beside a file, by name.
    QStringList copiesOf(const QString &relative, const QString &suffix = ".damaged") const
    {
        const QFileInfo info(path(relative));
        // The pattern is the name, then the suffix, then anything, in the file's own folder,
        // sorted by name. For example, data.xml matches data.xml.damaged*. QDir::System lists
        // pipes and other special files as well.
        return QDir(info.path()).entryList({info.fileName() + suffix + "*"}, QDir::Files | QDir::System, QDir::Name);
    }

    // An installation that logs the built-in administrator in by itself.
    void writeSound() const
    {
        const QString admin = UserRights::AdminName();
        const QByteArray a = admin.toLatin1();
        write("Organization/Config.ini",
              "[Login]\nFirst=false\nUser=" + a + "\nPW=" + cipher(kPassword, admin)
                  + "\nRemeberPW=true\nAutoLogin=true\n[System]\nLanguage=English\n");
        // MaxID 2 matches the highest id among the two roles that roleInfo writes, and the same
        // holds for the two users that userInfo writes.
        write("Organization/roleinfo.xml", roleInfo("2"));
        write("Organization/userinfo.xml", userInfo("2"));
        write("Organization/data.xml", dataXml("20", "4294967295"));
        // The alarm links name devices 7 and 8, and dataXml writes both of them.
        write("Organization/alarmlink.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<AlarmLink>\n"
              "    <AlarmDevice DevID=\"7\" Channel=\"0\" ChannelType=\"0\" />\n"
              "    <AlarmDevice DevID=\"8\" Channel=\"1\" ChannelType=\"0\" />\n</AlarmLink>\n");
        // GlobalID 3 lies above the ids 1 and 2 of the two accounts in the list.
        write("Organization/userlist.xml", userList("3"));
        // An SDK list with no entries in either section. It goes under bin, not Organization.
        write("bin/SDK/SDKInfo.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<NetSDK>\n    <Total Number=\"0\" />\n</NetSDK>\n"
              "<PlaySDK>\n    <Total Number=\"0\" />\n</PlaySDK>\n");
    }

    // The rest of an installation in use: saved views, a tour plan, the backup settings, the map
    // with its picture, and the last run's pages (a live page) and preview, which the settings of
    // writeSoundInUse ask the start to restore.
    void writeSoundInUse() const
    {
        // writeSound rewrites Config.ini, so the [Basic] section can only be appended after it has
        // run. Appended before, the section would be lost.
        writeSound();
        QByteArray ini = read("Organization/Config.ini");
        write("Organization/Config.ini", ini + "[Basic]\nInit=2\nRecoverPreview=true\n");
        // One group with id 1, holding one view with id 2, so MaxID is 2. The view's window 0
        // names device 7, channel 0.
        write("Organization/viewinfo.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo>\n    <MaxID value=\"2\" />\n"
              "    <ViewGroud>\n        <Groud id=\"1\" Name=\"floor\" />\n    </ViewGroud>\n    <View>\n"
              "        <monitor id=\"2\" Groudid=\"1\" ScreenNumber=\"4\" Name=\"v\">\n"
              "            <Wnd WndNo=\"0\" RealPlayType=\"2\" DevID=\"7\" ChannelNo=\"0\" PlayStatus=\"1\" "
              "ShowType=\"0\" NerverFocus=\"4294967295\" />\n        </monitor>\n    </View>\n</ViewInfo>\n");
        // One plan with a single task, whose only window names device 7, channel 0.
        write("Organization/MonitorScheme.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme>\n    <Plans idCreator=\"1\">\n"
              "        <Plan idPlan=\"1\" name=\"rounds\">\n"
              "            <Task id=\"1\" name=\"a\" windows=\"4\" time=\"3\">\n"
              "                <Window wndNO=\"0\">\n"
              "                    <Channel id=\"7\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\" />\n"
              "                </Window>\n            </Task>\n        </Plan>\n    </Plans>\n</MonitorScheme>\n");
        // The backup channel is device 7's channel 2, which lies within the four channels that
        // dataXml gives each device.
        write("Organization/backup.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<BackupManager>\n"
              "    <Maininfo Name=\"n\" PacketTime=\"12\" Cover=\"1\" Reservetime=\"5\" Linkpackettime=\"1\">\n"
              "        <Disk Diskid=\"4\" />\n    </Maininfo>\n    <ChannelS>\n"
              "        <Channel DevID=\"7\" ChannelNo=\"2\" Name=\"Channel2\" channeltype=\"2\" />\n"
              "    </ChannelS>\n</BackupManager>\n");
        // A single period, on week day 1.
        write("Organization/backupPeriod.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<BackupManager>\n    <Weeks>\n"
              "        <Week WeekNo=\"1\">\n"
              "            <Period Status=\"2\" StartTime=\"10\" EndTime=\"20\" type=\"1\" />\n"
              "        </Week>\n    </Weeks>\n</BackupManager>\n");
        write("Organization/LastPage.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<LastPage>\n"
              "    <Page No=\"-1\" Current=\"0\" X=\"0\" Y=\"0\">\n        <Tab tabType=\"2\" />\n    </Page>\n"
              "</LastPage>\n");
        write("Organization/preview.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<preview>\n"
              "    <monitor ScreenNumber=\"10\" bProj=\"0\" ProjName=\"\">\n"
              "        <Wnd WndNo=\"0\" RealPlayType=\"0\" DevID=\"7\" ChannelNo=\"0\" PlayStatus=\"1\" ShowType=\"0\" "
              "NerverFocus=\"0\" />\n    </monitor>\n</preview>\n");
        // map.info names plan.png, and the picture is written beside it in maps.
        write("Organization/maps/map.info", mapInfo("plan.png"));
        write("Organization/maps/plan.png", picture());
    }
    // One map whose picture is `image`, with device 7's channel on it.
    static QByteArray mapInfo(const QByteArray &image)
    {
        // image goes into the attribute as given, without escaping, so the caller decides exactly
        // what the map names as its picture.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<EMAPDATA>\n"
               "    <GlobalID id=\"10001\" />\n    <IMGINFO>\n"
               "        <IMG id=\"10001\" name=\"plan\" image=\""
            + image
            + "\" desc=\"\" parentid=\"0\" />\n    </IMGINFO>\n    <MAPINFO>\n        <SCENE id=\"10001\">\n"
              "            <IDEV id=\"7\" channel=\"0\" channelType=\"1\" posx=\"10\" posy=\"20\" />\n"
              "        </SCENE>\n    </MAPINFO>\n</EMAPDATA>\n";
    }
    // A 64×48 picture in one colour, encoded as PNG in memory rather than in a file.
    static QByteArray picture()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        // The QBuffer writes into bytes, so whatever save encodes ends up in the returned array.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Encipher's result as Latin-1 bytes, ready to splice into the files' text.
    static QByteArray cipher(const QString &text, const QString &suffix)
    {
        return UserRights::Encipher(text, suffix).toLatin1();
    }
    // Role 1 carries the administrator's name and role 2 is named watch, with a right on channel
    // 7:0. Each role's right is enciphered with that role's own name as key. StoreCase later
    // changes watch.
    static QByteArray roleInfo(const QByteArray &maxId)
    {
        const QString admin = UserRights::AdminName();
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<RoleInfo>\n    <MaxID value=\"" + maxId
            + "\" />\n    <Roles>\n"
              "        <Role id=\"1\" name=\""
            + admin.toLatin1() + "\" right=\"" + cipher("65535", admin)
            + "\" desc=\"\" />\n"
              "        <Role id=\"2\" name=\"watch\" right=\""
            + cipher("32768", "watch")
            + "\" desc=\"\">\n"
              "            <chnl id=\"7:0\" right=\"1\" />\n        </Role>\n    </Roles>\n</RoleInfo>\n";
    }
    // User 1 is the administrator, with role 1 and kPassword. User 2 is named guard, with role 2
    // and a right on channel 7:0. Each pwd and right is enciphered with that user's own name as
    // key.
    static QByteArray userInfo(const QByteArray &maxId)
    {
        const QString admin = UserRights::AdminName();
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserInfo>\n    <MaxID value=\"" + maxId
            + "\" />\n    <Users>\n"
              "        <User id=\"1\" name=\""
            + admin.toLatin1() + "\" pwd=\"" + cipher(kPassword, admin) + "\" roleID=\"1\" right=\""
            + cipher("65535", admin)
            + "\" desc=\"\" />\n"
              "        <User id=\"2\" name=\"guard\" pwd=\""
            + cipher("Guard#123", "guard") + "\" roleID=\"2\" right=\"" + cipher("32768", "guard")
            + "\" desc=\"\">\n            <chnl id=\"7:0\" right=\"1\" />\n        </User>\n"
              "    </Users>\n</UserInfo>\n";
    }
    // Devices 7 (group 3), 8 (root group) and 9 (in `lastGroup`).
    static QByteArray dataXml(const QByteArray &globalId, const QByteArray &lastGroup)
    {
        // The address ends with the id's last two characters. For the ids 7, 8 and 9 that is the
        // whole id, so device 7 gets 127.0.0.7.
        auto dev = [](const QByteArray &id, const QByteArray &org) {
            return "        <Device ID=\"" + id + "\" OrgID=\"" + org + "\" DevName=\"dev" + id + "\" Adress=\"127.0.0."
                + id.right(2)
                + "\" Port=\"8000\" UserName=\"u\" PassWord=\"p\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\""
                  " DevFac=\"5\" DevType=\"2\" bIp=\"0\" MAC=\"\" />\n";
        };
        // Org 3 (Site) sits inside the root Org 0. GlobalID is written ahead of the org and device
        // sections.
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\"" + globalId
            + "\" />\n<OrgInfo>\n"
              "    <Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">\n"
              "        <Org ID=\"3\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\" />\n    </Org>\n</OrgInfo>\n<DeviceInfo>\n"
            + dev("7", "3") + dev("8", "0") + dev("9", lastGroup) + "</DeviceInfo>\n";
    }
    static QByteArray userList(const QByteArray &globalId)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Userinfo>\n    <GlobalID ID=\"" + globalId
            + "\" />\n"
              "    <User UserID=\"1\" UserName=\"ann\" />\n    <User UserID=\"2\" UserName=\"bob\" />\n</Userinfo>\n";
    }

    // Unless one is given, the working folder is the system's temporary folder, so it never
    // matches the program's own folder.
    StartRun run(const QString &workingDir = QDir::tempPath()) const
    {
        QProcess p;
        // A copy of the test's own environment with two additions, so the program sees everything
        // else the test sees.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform needs no display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KORVEL_EXIT_AFTER_START", "1");
        p.setProcessEnvironment(env);
        // stdout and stderr go into one stream, which the single readAll below drains.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(workingDir);
        // The program's diagnostics go to its log folder; only this run's are read back. Cleared
        // before the start: cleared after, it may take this run's log too.
        QDir logDir(dir.path() + "/bin/log");
        // removeRecursively also deletes the log folder itself. If it is not there, nothing
        // happens.
        logDir.removeRecursively();
        p.start(program(), QStringList());
        StartRun r;
        // Generous: a hang is what this catches, not slowness.
        r.finished = p.waitForFinished(180000);
        if (!r.finished) {
            // After kill, a second wait lets exitStatus and exitCode describe the process that has
            // ended. A killed run counts as crashed.
            p.kill();
            p.waitForFinished(30000);
        }
        r.crashed = p.exitStatus() != QProcess::NormalExit;
        r.exitCode = p.exitCode();
        r.output = p.readAll();
        // The log files follow the console output in name order. A file that does not open is
        // skipped.
        for (const QFileInfo &log : logDir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile f(log.filePath());
            if (f.open(QIODevice::ReadOnly))
                r.output += f.readAll();
        }
        return r;
    }

    // Made unique from the XXXXXX template in the constructor. QTemporaryDir removes it, with its
    // contents, on destruction.
    QTemporaryDir dir;
};
