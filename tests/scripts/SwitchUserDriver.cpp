// A Qt plug-in that the test of the demo's scripts loads into the program it runs
// (QT_QPA_GENERIC_PLUGINS=korvelswitchuser, QT_PLUGIN_PATH naming the folder above generic/), so
// that the program carries no test hook: until the main window shows, each dialog is closed as by
// its close button as soon as it shows (a restarted copy's login then ends that copy); once the main
// window shows, Switch User of its main menu is chosen and every question is answered with OK.
#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

namespace {

QWidget *MainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), "FatherTabWidget") == 0)
            return w;
    return nullptr;
}

class SwitchUserDriver : public QObject
{
public:
    SwitchUserDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &SwitchUserDriver::Step);
        m_timer.start(50);
    }

private:
    void Step()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!m_switched) {
            if (QWidget *window = MainWindow()) {
                m_switched = true;
                // The main menu's entry, as its action runs it; after this step, so that the
                // question it asks is answered by the next steps.
                for (QObject *child : window->children())
                    if (qstrcmp(child->metaObject()->className(), "CMainWindowMenu") == 0)
                        QMetaObject::invokeMethod(child, "slo_Switch_click", Qt::QueuedConnection);
            } else if (dialog) {
                dialog->close();
            }
            return;
        }
        if (dialog)
            if (auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk")))
                ok->click();
    }

    QTimer m_timer;
    bool m_switched = false;
};

class SwitchUserPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "SwitchUserDriver.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("korvelswitchuser"), Qt::CaseInsensitive) == 0 ? new SwitchUserDriver
                                                                                        : nullptr;
    }
};

} // namespace

#include "SwitchUserDriver.moc"
