#pragma once
// Whether a downloaded file shows pictures when a decode channel plays it into a test window.

#include <QFile>
#include <QTest>

#include "LiveFixture.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"

inline bool PlaysInLibrary(const QString &path, int decodeChannel = 70, int timeoutMs = 60000)
{
    CDecodeChannel *decode = CDecodeChannelMgr::GetInstance()->GetChannel(decodeChannel);
    LiveTestWindow window;
    const QByteArray name = QFile::encodeName(path);
    if (!decode || !decode->OpenFile(0, 0, name.constData()))
        return false;
    decode->AddWindow(&window, window.Handle(), 0);
    const bool shown = decode->StartPlay(window.Handle())
        && QTest::qWaitFor([&] { return LiveFixture::Frames(&window) > 0; }, timeoutMs);
    decode->StopPlay(0, 1);
    decode->CloseFile(0);
    decode->RemoveAllWindows();
    return shown;
}
