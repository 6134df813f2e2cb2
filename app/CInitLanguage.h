#pragma once

#include <QList>
#include <QLocale>
#include <QString>

class CIniFile;
class QWidget;

// The process-wide translation service: lists the language files in "../Language" beside the
// program folder, loads the one "Config.ini" names and answers translate() on every thread.
// After init() nothing changes, so concurrent lookups need no lock.
class CInitLanguage
{
public:
    struct LanguageEntry
    {
        QString path;
        QString name;
        QString author;
    };
    struct SkinEntry
    {
        QString name;
        QString folder;
    };

    static CInitLanguage *GetInstance();
    static void release();

    CInitLanguage();
    virtual ~CInitLanguage();
    CInitLanguage(const CInitLanguage &) = delete;
    CInitLanguage &operator=(const CInitLanguage &) = delete;

    bool refreshLists(const QString &baseDir);
    bool init(const QString &configPath);
    QString translate(const QString &key) const;

    QString currentLanguage() const;
    QString currentLanguageLabel() const;
    int currentLanguageIndex() const;
    QString languageNameAt(int index) const;
    QLocale localeForLanguage() const;
    void translateWindowTitle(QWidget *widget) const;
    QString currentSkinName() const;
    QString currentSkinFolder() const;
    QString baseDir() const { return m_baseDir; }
    void setSkinFolderName(const QString &name) { m_skinFolderName = name; }
    bool isFirstRun() const;

    int languageCount() const { return m_languages.size(); }

private:
    QString m_baseDir;
    QString m_configuredLanguage;
    QString m_skinFolderName;
    QList<LanguageEntry *> m_languages;
    QList<SkinEntry *> m_skins;
    SkinEntry *m_currentSkin = nullptr;
    LanguageEntry *m_currentLanguage = nullptr;
    CIniFile *m_table = nullptr;

    static CInitLanguage *s_instance;
};
