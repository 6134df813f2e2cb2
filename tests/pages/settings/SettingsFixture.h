#pragma once
// The context on a data folder of its own, the toasts the dialogs leave, and the file dialogs and
// boxes answered by the test.
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "app/CAppContext.h"
#include "widgets/CHintDialog.h"

namespace SettingsFixture {

// Points the context at `dir` as its data folder, with a "Config.ini" holding `ini`.
inline bool UseDataDir(const QString &dir, const QByteArray &ini = QByteArray("[Login]\nFirst=false\n"))
{
    QFile file(dir + QStringLiteral("/Config.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
        return false;
    file.close();
    CAppContext *context = CAppContext::GetInstance();
    context->m_strDataDir = dir;
    context->ReadConfig();
    return true;
}

// The texts of the toasts on screen, parented or not; each toast is closed and deleted. A toast
// taken before is passed over: taken inside an event's handling, its deletion waits for the loop.
// So is the resource gauge's warning (the one with "No longer remind"): it tells the load of the
// machine the test runs on.
inline QStringList TakeToasts()
{
    QStringList texts;
    for (QWidget *w : QApplication::allWidgets()) {
        auto *hint = qobject_cast<CHintDialog *>(w);
        if (!hint || hint->property("korvelTestTaken").toBool()
            || hint->findChild<QPushButton *>(QStringLiteral("remindbutton")))
            continue;
        hint->setProperty("korvelTestTaken", true);
        for (const QPushButton *button : hint->findChildren<QPushButton *>()) {
            if (!button->text().isEmpty())
                texts << button->text();
        }
        hint->hide();
        hint->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QVariant Value(const QString &file, const char *key)
{
    QSettings s(file, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    return s.value(QLatin1String(key));
}

// Every key and value of an INI file but the ones listed.
inline QMap<QString, QString> AllValues(const QString &file, const QStringList &except = QStringList())
{
    QSettings s(file, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    QMap<QString, QString> out;
    for (const QString &key : s.allKeys()) {
        if (!except.contains(key))
            out.insert(key, s.value(key).toString());
    }
    return out;
}

} // namespace SettingsFixture
