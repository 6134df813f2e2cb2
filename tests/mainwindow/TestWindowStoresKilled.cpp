// The stores the main window and its pages write ("LastPage.xml" and "preview.xml" at the end,
// "Config.ini" after the login, the map file from the map editor) saved by a process killed at
// random moments: each kill leaves the old version or the new one, whole, and the window's own
// restore takes what the last kill left. The kills are forked from a process without threads, so
// they come before the window (whose engine starts threads) is built in the last test.
#include <QtTest>

#include "QuietWindow.h"
#include "app/AppStartup.h"
#include "model/SaveKiller.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileWriter.h"
#include "pages/emap/CMapStore.h"
#include "pages/users/LoginSettings.h"

#include <tinyxml.h>

namespace {
const int kKills = 200;

// The window's pages as it writes them at the end, in two places that tell the versions apart.
QByteArray LastPage(int version)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<LastPage>\n"
                      "  <Page No=\"-1\" Current=\"1\" X=\"%1\" Y=\"%2\">\n";
    for (int i = 0; i < 40; ++i)
        text += i % 2 ? "    <Tab tabType=\"2\" />\n" : "    <Tab tabType=\"6\" />\n";
    text += "  </Page>\n</LastPage>\n";
    return text.replace("%1", QByteArray::number(11 + 2 * version)).replace("%2", QByteArray::number(12 + 2 * version));
}

// The operator's live windows as the window writes them at the end; the tour plan tells the
// versions apart.
QByteArray Preview(int version)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<preview>\n"
                      "  <monitor ScreenNumber=\"40\" bProj=\"1\" ProjName=\"%1\">\n";
    for (int i = 0; i < 64; ++i)
        text += "    <Wnd WndNo=\"" + QByteArray::number(i)
            + "\" RealPlayType=\"1\" DevID=\"700\" ChannelNo=\"0\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"0\" />\n";
    text += "  </monitor>\n</preview>\n";
    return text.replace("%1", QByteArray::number(5 + version));
}

QString Whole(const QString &path)
{
    TiXmlDocument doc;
    return XmlDocumentFile::Load(path, &doc) == XmlDocumentFile::LOADED ? QString() : QStringLiteral("not read whole");
}
} // namespace

class TestWindowStoresKilled : public QObject
{
    Q_OBJECT

    static void check(const KillFigures &figures)
    {
        QVERIFY2(figures.failure.isEmpty(), qPrintable(figures.failure));
        QCOMPARE(figures.kills, kKills);
        QVERIFY2(figures.duringSave > 0, "no kill fell inside a save");
        QVERIFY2(figures.versionA > 0 && figures.versionB > 0, "every kill left the same version");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(PrepareDataDir(1));
        PrepareQuietWindows();
        CAppContext *context = CAppContext::GetInstance();
        context->m_nInitMode = 2;
        context->m_bRecoverPreview = true;
    }

    // Written as the window writes them at the end (its one-step write of its rendered document).
    void pagesAndPreviewAtTheEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("LastPage.xml") << "LastPage.xml";
        QTest::newRow("preview.xml") << "preview.xml";
    }
    void pagesAndPreviewAtTheEnd()
    {
        QFETCH(QString, file);
        const QString path = WindowDataDir() + "/" + file;
        const bool pages = file == QLatin1String("LastPage.xml");
        // Rendered once: each kill's child then spends its time in the write alone.
        const QByteArray texts[2] = {pages ? LastPage(0) : Preview(0), pages ? LastPage(1) : Preview(1)};
        const auto save = [&](int version) { return XmlFileWriter::Write(path, texts[version]); };
        check(SaveKiller::Run(path, kKills, save, [&] { return Whole(path); }));
    }

    // The remembered login as the login writes it, and read as the next start reads it.
    void rememberedLogin()
    {
        const QString path = LoginSettings::ConfigPath();
        LoginSettings login[2];
        for (int v = 0; v < 2; ++v) {
            login[v].user = QStringLiteral("qirnu");
            login[v].password = v ? QStringLiteral("Odd#11111") : QStringLiteral("Even#2222");
            login[v].remember = true;
            login[v].autoLogin = v == 1;
        }
        const auto save = [&](int version) { return login[version].WriteAfterLogin(path); };
        const auto load = [&]() {
            // As the next start reads it, after its look at the file.
            if (!AppStartup::CheckConfig(QFileInfo(path).path()))
                return QStringLiteral("Config.ini is damaged");
            const LoginSettings read = LoginSettings::Read(path);
            return read.user == QLatin1String("qirnu")
                    && (read.password == login[0].password || read.password == login[1].password)
                ? QString()
                : QStringLiteral("the remembered login is lost");
        };
        check(SaveKiller::Run(path, kKills, save, load));
    }

    void mapFile()
    {
        CMapStore store(WindowDataDir());
        store.Load();
        for (int i = 0; i < 200; ++i) {
            auto *map = new TiXmlElement("MAP");
            map->SetAttribute("ID", 20000 + i);
            map->SetAttribute("Name", QByteArray("floor" + QByteArray::number(i)).constData());
            store.MapInfo()->LinkEndChild(map);
        }
        const auto save = [&](int version) {
            store.GlobalId()->SetAttribute("id", CMapStore::FIRST_GLOBAL_ID + 1 + version);
            return store.Save() == STORE_OK;
        };
        const auto load = [&]() {
            CMapStore again(WindowDataDir());
            const CMapStore::LoadResult loaded = again.Load();
            return loaded == CMapStore::LOADED || loaded == CMapStore::LOADED_INCOMPLETE
                ? QString()
                : QStringLiteral("the map file is not read");
        };
        check(SaveKiller::Run(store.FilePath(), kKills, save, load));
    }

    // Last, because the window starts threads: its restore takes the pages and the tour the
    // last kills left.
    void windowRestoresWhatTheKillsLeft()
    {
        CAppContext *context = CAppContext::GetInstance();
        context->m_nTourPlanId = -1;
        FatherTabWidget window;
        window.RestoreLastPage();
        QVERIFY2(window.pos() == QPoint(11, 12) || window.pos() == QPoint(13, 14),
                 qPrintable(QStringLiteral("restored at %1,%2").arg(window.pos().x()).arg(window.pos().y())));
        QVERIFY(window.count() > 0);
    }
};

QTEST_MAIN(TestWindowStoresKilled)
#include "TestWindowStoresKilled.moc"
