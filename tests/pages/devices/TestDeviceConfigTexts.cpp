// The Device CFG page's configuration screens speak the program's language: in a language whose
// file gives every "Config." text another wording, no text of the screens is left in English.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "DevicesFixture.h"
#include "app/CInitLanguage.h"
#include "pages/devices/CDeviceConfig.h"
#include "platform/configure/ConfigureApi.h"

namespace {
// Prefix put in front of every "Config." wording of the test language, so a shown text that starts
// with it came from that file and an English leftover does not.
const char kMark[] = "T:";
}

class TestDeviceConfigTexts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds what DevicesFixture::Start returns; it is kept from initTestCase until cleanupTestCase
    // resets it.
    std::unique_ptr<QTemporaryDir> m_data;

    // Every text the screens show now, by where it is shown.
    static QMap<QString, QString> ShownTexts(QWidget *screen)
    {
        QMap<QString, QString> texts;
        // Numbering the labels gives each one its own key, so two labels with the same object name
        // (or none) do not overwrite each other in the map and leave one unchecked.
        int n = 0;
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->objectName() != QLatin1String("device") && label->objectName() != QLatin1String("channels"))
                texts.insert(QStringLiteral("label %1 %2").arg(n++).arg(label->objectName()), label->text());
        for (QPushButton *button : screen->findChildren<QPushButton *>())
            texts.insert(QStringLiteral("button ") + button->objectName(), button->text());
        for (QLineEdit *edit : screen->findChildren<QLineEdit *>())
            texts.insert(QStringLiteral("placeholder ") + edit->objectName(), edit->placeholderText());
        for (QTableWidget *table : screen->findChildren<QTableWidget *>())
            for (int column = 0; column < table->columnCount(); ++column)
                texts.insert(QStringLiteral("header %1").arg(column), table->horizontalHeaderItem(column)->text());
        return texts;
    }

private slots:
    // A language beside English whose file gives each of English's "Config." texts a marked wording.
    void initTestCase()
    {
        QVERIFY(DevicesFixture::SetupProcess());
        m_data = DevicesFixture::Start();
        QVERIFY(m_data);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
        QFile english(QStringLiteral(KORVEL_TREE "/Language/English.ini"));
        QVERIFY(english.open(QIODevice::ReadOnly));
        QByteArray marked = "[Info]\nLanguage=Testlang\nAuthor=test\n[String]\n";
        int keys = 0;
        // Each English "Config." line that has '=' is copied with the mark put after the first
        // '=', e.g. "Config.Save=Save" becomes "Config.Save=T:Save"; other lines are dropped.
        for (const QByteArray &line : english.readAll().split('\n'))
            if (line.startsWith("Config.") && line.contains('=')) {
                const int eq = line.indexOf('=');
                marked += line.left(eq + 1) + kMark + line.mid(eq + 1) + '\n';
                ++keys;
            }
        // Few keys would mean the English file read was not the expected one, and the check of the
        // screens would prove little.
        QVERIFY(keys > 10);
        QFile file(m_dir.filePath(QStringLiteral("Language/Testlang.ini")));
        // A short write counts as failure: the whole marked text must land.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(marked) == marked.size());
        file.close();
        QFile config(m_dir.filePath(QStringLiteral("Config.ini")));
        // This Config.ini names the test language, so init below picks Testlang.ini.
        QVERIFY(config.open(QIODevice::WriteOnly) && config.write("[System]\nLanguage=Testlang\n") > 0);
        config.close();
        CInitLanguage *language = CInitLanguage::GetInstance();
        // The lists are refreshed from the temporary bin folder made beside Language; the label
        // comparison after init confirms that Testlang.ini was taken.
        language->refreshLists(m_dir.filePath(QStringLiteral("bin")));
        QVERIFY(language->init(config.fileName()));
        QCOMPARE(QFileInfo(language->currentLanguageLabel()).fileName(), QStringLiteral("Testlang.ini"));
    }

    void cleanupTestCase() { m_data.reset(); }

    void screensShowTheLanguageFilesTexts()
    {
        CDeviceConfig page;
        page.resize(900, 600);
        page.show();
        // The screen comes from the configure API rather than the page object; a null screen fails
        // at once.
        QWidget *screen = Configure_Window();
        QVERIFY(screen);
        // No device yet: the screens say they cannot read it, in the language too.
        QCOMPARE(Configure_Refresh(), 0);
        const QMap<QString, QString> texts = ShownTexts(screen);
        // A floor on the count keeps a screen that shows almost nothing from passing the
        // marked-text loop.
        QVERIFY(texts.size() >= 10);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QVERIFY2(it.value().startsWith(QLatin1String(kMark)), qPrintable(it.key() + ": " + it.value()));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("status"))->text(),
                 QStringLiteral("T:The device cannot be read."));
    }
};

QTEST_MAIN(TestDeviceConfigTexts)
#include "TestDeviceConfigTexts.moc"
