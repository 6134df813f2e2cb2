#pragma once
// What a simulated device heard of the talk audio sent to it: the simulator's `talklog` answer, one
// entry per talk stream that received frames.
#include "platform/devsim/client/DevsimClient.h"

#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <string>

struct DevsimTalkHeard
{
    int stream = 0;
    int frames = 0;
    int bytes = 0;
    int tag = -1;   // of the last frame
    int length = 0; // payload bytes of the last frame
    int level = 0;  // mean magnitude of the last frame's samples, 16-bit scale

    // The talk streams of `device` at the simulator of `servicePort`, in the order the device numbered
    // them; `clear` empties its log after the answer.
    static QVector<DevsimTalkHeard> of(const QString &device, int servicePort, bool clear = false)
    {
        std::string text;
        const QString command =
            QStringLiteral("talklog device=%1%2").arg(device, clear ? QStringLiteral(" clear=1") : "");
        if (devsim::DevsimClient::controlOnce(command.toStdString(), &text, servicePort) != 0)
            return {};
        static const QRegularExpression entry(
            QStringLiteral("stream=(\\d+) frames=(\\d+) bytes=(\\d+) tag=(-?\\d+) length=(\\d+) level=(\\d+)"));
        QVector<DevsimTalkHeard> heard;
        for (auto it = entry.globalMatch(QString::fromStdString(text)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            DevsimTalkHeard h;
            h.stream = m.captured(1).toInt();
            h.frames = m.captured(2).toInt();
            h.bytes = m.captured(3).toInt();
            h.tag = m.captured(4).toInt();
            h.length = m.captured(5).toInt();
            h.level = m.captured(6).toInt();
            heard << h;
        }
        return heard;
    }

    // The last talk stream the device heard; frames 0 when it heard none.
    static DevsimTalkHeard last(const QString &device, int servicePort)
    {
        const QVector<DevsimTalkHeard> heard = of(device, servicePort);
        return heard.isEmpty() ? DevsimTalkHeard() : heard.last();
    }
};
