// The two skins of the runnable tree: every picture a style sheet or the program names is there
// and loads, every sheet the pages load is installed, and both skins carry the same files, so no
// button of either skin is left an empty box.
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

namespace {
const char *const kSkins[] = {"ResourcesBlank", "ResourcesWhite"};

QString skinDir(const char *skin)
{
    return QStringLiteral(KORVEL_TREE "/") + QLatin1String(skin);
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Pictures named by `paths` (each beginning with "/") that are missing or do not load in `skin`.
QStringList missingPictures(const char *skin, const QSet<QString> &paths)
{
    QStringList missing;
    for (const QString &path : paths)
        if (QImage(skinDir(skin) + path).isNull())
            missing << QLatin1String(skin) + path;
    missing.sort();
    return missing;
}

QStringList relativeFiles(const QString &root)
{
    QStringList files;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}
} // namespace

class TestSkinTree : public QObject
{
    Q_OBJECT

private slots:
    void sheetsOfThePagesAreInstalled_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char *sheet :
             {"mystylesheet.qss", "newtabsheet.qss", "dialogsheet.qss", "loginsheet.qss", "logsheet.qss",
              "playbacksheet.qss", "Calendarsheet.qss", "devicessheet.qss", "liveviewsheet.qss", "e-mapsheet.qss"})
            QTest::newRow(sheet) << QString::fromLatin1(sheet);
    }

    void sheetsOfThePagesAreInstalled()
    {
        QFETCH(QString, sheet);
        for (const char *skin : kSkins)
            QVERIFY2(!readAll(skinDir(skin) + QStringLiteral("/Qss/") + sheet).trimmed().isEmpty(),
                     qPrintable(QLatin1String(skin) + QLatin1Char('/') + sheet));
    }

    void everyPictureOfTheSheetsLoads()
    {
        const QRegularExpression url(QStringLiteral("url\\(\\.\\*\\?(/[^)\\s]+)\\)"));
        for (const char *skin : kSkins) {
            QSet<QString> named;
            const QDir qss(skinDir(skin) + QStringLiteral("/Qss"));
            for (const QString &name : qss.entryList({QStringLiteral("*.qss")}, QDir::Files))
                for (auto m = url.globalMatch(readAll(qss.filePath(name))); m.hasNext();)
                    named << m.next().captured(1);
            QVERIFY(named.size() > 20);
            const QStringList missing = missingPictures(skin, named);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        }
    }

    // Literal picture paths of the program's sources, "/Folder/Name.png"; composed names are not
    // seen here.
    void everyPictureTheProgramNamesLoads()
    {
        const QRegularExpression literal(QStringLiteral("\"[^\"\\n]*\""));
        const QRegularExpression picture(QStringLiteral("(?<![%\\w])(/[A-Za-z]+/[A-Za-z0-9_]+\\.png)"));
        QSet<QString> named;
        for (const char *folder : {"app", "widgets", "mainwindow", "pages"})
            for (QDirIterator it(QStringLiteral(KORVEL_SOURCE_DIR "/") + QLatin1String(folder),
                                 {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                                 QDirIterator::Subdirectories);
                 it.hasNext();)
                for (auto s = literal.globalMatch(readAll(it.next())); s.hasNext();)
                    for (auto p = picture.globalMatch(s.next().captured(0)); p.hasNext();)
                        named << p.next().captured(1);
        QVERIFY(named.contains(QStringLiteral("/Playback/al.png")));
        QVERIFY(named.contains(QStringLiteral("/Playback/MentionIconError.png")));
        for (const char *skin : kSkins) {
            const QStringList missing = missingPictures(skin, named);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        }
    }

    // Buttons that carry no text and no icon of their own take their look from the sheet of the page
    // they sit on; without a picture there they are blank boxes. The lens buttons' "+" and "-" say
    // nothing of which lens part they move, so their sheet gives them pictures too. The live
    // page's e-map and tour switches are bare as well, and so are the task editor's row buttons.
    void bareButtonsGetAPictureFromTheirSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("button");
        for (const char *pager : {"btnFirst", "btnPre", "btnNext", "btnLast"})
            QTest::newRow(pager) << "logsheet.qss" << QString::fromLatin1(pager);
        for (const char *lens : {"btnZoomInc", "btnZoomDec", "btnFocusInc", "btnFocusDec", "btnApertureInc",
                                 "btnApertureDec", "btnEmap", "btnTourPlan"})
            QTest::newRow(lens) << "liveviewsheet.qss" << QString::fromLatin1(lens);
        // The task editor's row buttons.
        for (const char *row : {"btnMoveup", "btnMovedown", "btnDelete"})
            QTest::newRow(row) << "dialogsheet.qss" << QString::fromLatin1(row);
    }
    void bareButtonsGetAPictureFromTheirSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, button);
        // A rule whose last selector names the button (any state) and sets a picture.
        const QRegularExpression rule(
            QStringLiteral("QPushButton#%1(?::\\w+)?\\s*\\{[^}]*image:\\s*url\\(\\.\\*\\?(/[^)\\s]+)\\)").arg(button));
        for (const char *skin : kSkins) {
            const QString text = readAll(skinDir(skin) + QStringLiteral("/Qss/") + sheet);
            QSet<QString> pictures;
            for (auto m = rule.globalMatch(text); m.hasNext();)
                pictures << m.next().captured(1);
            QVERIFY2(!pictures.isEmpty(),
                     qPrintable(QLatin1String(skin) + QLatin1Char('/') + sheet + QLatin1Char(' ') + button));
            QVERIFY2(missingPictures(skin, pictures).isEmpty(),
                     qPrintable(missingPictures(skin, pictures).join(QLatin1Char(' '))));
        }
    }

    // The application's sheet sizes the bars every window lays out by: thin scroll bars, tabs of 100
    // pixels with their padding and border.
    void applicationSheetKeepsTheBarsSizes_data()
    {
        QTest::addColumn<QString>("skin");
        for (const char *skin : kSkins)
            QTest::newRow(skin) << QString::fromLatin1(skin);
    }
    void applicationSheetKeepsTheBarsSizes()
    {
        QFETCH(QString, skin);
        // As the program loads it: ".*?" stands for the skin's folder.
        const QString sheet = readAll(skinDir(qPrintable(skin)) + QStringLiteral("/Qss/mystylesheet.qss"))
                                  .replace(QStringLiteral(".*?"), skinDir(qPrintable(skin)));
        QVERIFY(!sheet.isEmpty());
        QScrollArea area;
        area.setStyleSheet(sheet);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.verticalScrollBar()->ensurePolished();
        area.horizontalScrollBar()->ensurePolished();
        QVERIFY2(area.verticalScrollBar()->sizeHint().width() <= 12,
                 qPrintable(QString::number(area.verticalScrollBar()->sizeHint().width())));
        QVERIFY2(area.horizontalScrollBar()->sizeHint().height() <= 12,
                 qPrintable(QString::number(area.horizontalScrollBar()->sizeHint().height())));
        QTabBar bar;
        bar.setStyleSheet(sheet);
        bar.setShape(QTabBar::TriangularNorth);
        bar.addTab(QStringLiteral("Tour & Task"));
        bar.addTab(QStringLiteral("Log"));
        bar.setExpanding(false);
        bar.ensurePolished();
        QCOMPARE(bar.sizeHint().width(), 200);
    }

    void bothSkinsCarryTheSameFiles()
    {
        const QStringList blank = relativeFiles(skinDir(kSkins[0]));
        const QStringList white = relativeFiles(skinDir(kSkins[1]));
        QVERIFY(blank.contains(QStringLiteral("Qss/playbacksheet.qss")));
        QCOMPARE(blank, white);
    }
};

QTEST_MAIN(TestSkinTree)
#include "TestSkinTree.moc"
