/*
 * The test binary is both instances: run with "--second" as its first argument, main builds a
 * CMyApplication, prints whether it is secondary, and returns 0. Otherwise main builds the first
 * instance and runs the slots, one of which starts that child and reads its output.
 */
#include <QtTest>

#include "mainwindow/CMyApplication.h"

#include <cstdio>
#include <cstring>

// The application object of the test is itself a CMyApplication; a second one is started as a
// child process of the same program.
class TestMyApplication : public QObject
{
    Q_OBJECT
private slots:
    void firstInstanceIsPrimary()
    {
        auto *app = qobject_cast<CMyApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        QVERIFY(app->isPrimary());
        QCOMPARE(QByteArray(app->metaObject()->superClass()->className()), QByteArray("SingleApplication"));
    }

    void secondInstanceStartsAndKnowsItIsNotFirst()
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        // Merged channels put the child's printf line into readAll whether it went to stdout or
        // stderr.
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--second")});
        QVERIFY(second.waitForFinished(60000));
        const QByteArray output = second.readAll();
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(output.contains("second instance: secondary"), output.constData());
    }
};

int main(int argc, char **argv)
{
    // The child returns before qExec, so it never runs the slots and never starts a child of its
    // own.
    if (argc > 1 && std::strcmp(argv[1], "--second") == 0) {
        CMyApplication app(argc, argv);
        std::printf("second instance: %s\n", app.isSecondary() ? "secondary" : "primary");
        return 0;
    }
    CMyApplication app(argc, argv);
    TestMyApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestMyApplication.moc"
