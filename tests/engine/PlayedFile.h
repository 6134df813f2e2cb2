#pragma once

#include <QByteArray>
#include <QTest>
#include <atomic>

#include "sdkhost/CPlaySdkWrapper.h"
#include "sdkhost/CSdkManager.h"

// What the play library reported while it played a local file: pictures, their width, the end.
struct PlayedFile
{
    std::atomic<int> frames{0};
    std::atomic<int> ends{0};
    std::atomic<int> width{0};
    bool opened = false;
    bool closed = false;

    static void OnFrame(int, const char *, int, int w, int, int, int, void *user)
    {
        auto *self = static_cast<PlayedFile *>(user);
        self->width = w;
        ++self->frames;
    }
    static void OnEnd(int, void *user) { ++static_cast<PlayedFile *>(user)->ends; }

    // Plays the file at full speed to its end (at most a minute) with the play library of the
    // adapter `fac`.
    void PlayToEnd(int fac, const QByteArray &path)
    {
        CSdkManager *sdk = CSdkManager::GetInstance();
        CPlaySdkWrapper *library = sdk->GetPlaySdk(sdk->GetDecodeFac(fac));
        const int port = 80;
        opened = library && library->OpenFileEx(port, path.constData(), OnEnd, OnFrame, this);
        if (!opened)
            return;
        for (int i = 0; i < 4; ++i)
            library->PlayFast(port);
        // A file that never ends shows as ends == 0.
        if (library->StartPlay(port, nullptr) && !QTest::qWaitFor([this] { return ends.load() > 0; }, 60000))
            qWarning("%s did not play to its end", path.constData());
        closed = library->CloseFile(port);
    }

    // Opened, played to its one end and closed, with at least `minFrames` pictures `wantWidth` wide.
    bool Whole(int minFrames, int wantWidth) const
    {
        return opened && closed && ends.load() == 1 && frames.load() >= minFrames && width.load() == wantWidth;
    }
    QByteArray Describe() const
    {
        return QByteArray("opened ") + (opened ? "yes" : "no") + ", ends " + QByteArray::number(ends.load())
            + ", closed " + (closed ? "yes" : "no") + ", " + QByteArray::number(frames.load()) + " pictures "
            + QByteArray::number(width.load()) + " wide";
    }
};
