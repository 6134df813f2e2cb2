/*
 * Keeps one lazily created registry of languages and skins. refreshLists must run first: it lists
 * the ini files in the language folder beside the base folder, sorted by name, and the skin
 * folder's subfolders. init then reads the configured language from the config file and opens the
 * matching file as the translation table, which translate reads. Entries and table are owned here
 * and deleted with the instance.
 */
#include "app/CInitLanguage.h"

#include "core/CIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QWidget>

CInitLanguage *CInitLanguage::s_instance = nullptr;

CInitLanguage *CInitLanguage::GetInstance()
{
    if (!s_instance)
        s_instance = new CInitLanguage;
    return s_instance;
}

void CInitLanguage::release()
{
    delete s_instance;
    s_instance = nullptr;
}

CInitLanguage::CInitLanguage() : m_skinFolderName(QStringLiteral("skin"))
{
}

CInitLanguage::~CInitLanguage()
{
    qDeleteAll(m_languages);
    qDeleteAll(m_skins);
    delete m_table;
}

bool CInitLanguage::refreshLists(const QString &baseDir)
{
    // An empty base folder means the application's folder; the language folder is its sibling
    // "../Language".
    m_baseDir = baseDir.isEmpty() ? QCoreApplication::applicationDirPath() : baseDir;

    QDir languageDir(m_baseDir);
    if (languageDir.cd(QStringLiteral("../Language"))) {
        // Sorted by name so that the first language does not depend on the file system.
        const QStringList names = languageDir.entryList(QStringList() << QStringLiteral("*ini"),
                                                        QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
        for (const QString &name : names) {
            const QString path = m_baseDir + QStringLiteral("/../Language/") + name;
            QSettings info(path, QSettings::IniFormat);
            info.setIniCodec("UTF-8");
            const QString language = info.value(QStringLiteral("Info/Language")).toString();
            // Files with no Info/Language value are skipped, so they can neither be listed nor
            // match the configuration.
            if (language.isEmpty())
                continue;
            m_languages.append(new LanguageEntry{path, language, info.value(QStringLiteral("Info/Author")).toString()});
        }
    }

    const QDir skinDir(m_baseDir + QLatin1Char('/') + m_skinFolderName);
    if (skinDir.exists()) {
        const QStringList names = skinDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QString &name : names) {
            const QString folder = m_skinFolderName + QLatin1Char('/') + name;
            // Each skin's folder is kept relative to the base folder, for example "skin/Blue" for
            // a subfolder named Blue.
            if (QDir(m_baseDir + QLatin1Char('/') + folder).exists())
                m_skins.append(new SkinEntry{name, folder});
        }
    }
    return true;
}

bool CInitLanguage::init(const QString &configPath)
{
    const QString path = configPath.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Organization/Config.ini"))
        : configPath;
    m_configuredLanguage = CIniFile(path).get(QStringLiteral("System/Language"));
    // Matching is exact and case-sensitive. The first matching entry becomes current, and its
    // table replaces any table opened before.
    for (LanguageEntry *entry : qAsConst(m_languages)) {
        if (entry->name == m_configuredLanguage) {
            m_currentLanguage = entry;
            delete m_table;
            m_table = new CIniFile(entry->path);
            break;
        }
    }
    // Only listed languages can match, so init finds nothing if refreshLists has not run.
    return m_currentLanguage != nullptr;
}

QString CInitLanguage::translate(const QString &key) const
{
    if (!m_table)
        return key;
    // Keys are looked up in the String section. A missing or empty entry returns the key itself,
    // just as having no table does.
    const QString value = m_table->get(QStringLiteral("String/") + key);
    return value.isEmpty() ? key : value;
}

QString CInitLanguage::currentLanguage() const
{
    return m_currentLanguage ? m_currentLanguage->path : QString();
}

QString CInitLanguage::currentLanguageLabel() const
{
    return m_currentLanguage ? QStringLiteral("%1").arg(m_currentLanguage->path) : QString();
}

int CInitLanguage::currentLanguageIndex() const
{
    // This compares against the configured name, not the current entry. When nothing matches it
    // returns 0, the first language in name order.
    for (int i = 0; i < m_languages.size(); ++i) {
        if (m_languages.at(i)->name == m_configuredLanguage)
            return i;
    }
    return 0;
}

QString CInitLanguage::languageNameAt(int index) const
{
    // Negative or too-large indexes give an empty string.
    if (index < 0 || index >= m_languages.size())
        return QString();
    return QStringLiteral("%1").arg(m_languages.at(index)->name);
}

QLocale CInitLanguage::localeForLanguage() const
{
    struct Row
    {
        const char *name;
        QLocale::Language language;
        QLocale::Country country;
    };
    static const Row kRows[] = {
        {"Chinese", QLocale::Chinese, QLocale::China},        {"TradChinese", QLocale::Chinese, QLocale::Taiwan},
        {"English", QLocale::English, QLocale::UnitedStates}, {"FRANCAIS", QLocale::French, QLocale::France},
        {"Polan", QLocale::Polish, QLocale::Poland},          {"Russian", QLocale::Russian, QLocale::RussianFederation},
        {"Spanish", QLocale::Spanish, QLocale::Spain},
    };
    // Names must match exactly as written in the table. Any other name, or an empty one, falls
    // back to US English.
    for (const Row &row : kRows) {
        if (m_configuredLanguage == QLatin1String(row.name))
            return QLocale(row.language, row.country);
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

void CInitLanguage::translateWindowTitle(QWidget *widget) const
{
    // The widget's current title serves as the translation key; null widgets and empty titles are
    // left alone.
    if (widget && !widget->windowTitle().isEmpty())
        widget->setWindowTitle(translate(widget->windowTitle()));
}

QString CInitLanguage::currentSkinName() const
{
    return m_currentSkin ? m_currentSkin->name : QString();
}

QString CInitLanguage::currentSkinFolder() const
{
    return m_currentSkin ? m_currentSkin->folder : QString();
}

bool CInitLanguage::isFirstRun() const
{
    // The per-machine marker lives in the user's settings here (there is no registry).
    QSettings marker(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("CmsFirstRun"),
                     QStringLiteral("VideoClient"));
    // Any nonzero FirstTimeRun value means the program has run before. Otherwise the call writes
    // its marker value and reports a first run.
    if (marker.value(QStringLiteral("FirstTimeRun"), 0).toInt() != 0)
        return false;
    marker.setValue(QStringLiteral("registered"), 1);
    return true;
}
