#pragma once
// The live fixture with short recordings on the simulator's device, and the playback store and
// requests of the playback page.

#include <QTest>
#include <cstring>

#include "LiveFixture.h"
#include "engine/CLogicMdl.h"
#include "engine/CPlayBackMdl.h"
#include "engine/CPlaybackSession.h"
#include "model/CPlaybackStore.h"
#include "msg/PlaybackMsgFields.h"
#include "platform/devsim/client/DevsimClient.h"

class PlaybackFixture : public LiveFixture
{
public:
    enum { RecordSeconds = 4 };

    bool SetupPlayback(int channels = 4)
    {
        SetDeviceAttributes(0, QStringLiteral("recordDays=\"1\" recordSeconds=\"%1\"").arg(int(RecordSeconds)));
        return Setup(channels);
    }

    using LiveFixture::Request;

    static CPlaybackStore *Store() { return CPlaybackStore::GetInstance(); }

    // Request 402 for the last day of a channel of a device; the reply's result.
    int Search(int queryId, int deviceId, int channel, int type)
    {
        RecordQueryInfo q;
        std::memset(&q, 0, sizeof q);
        q.nRequestId = queryId;
        q.dwDeviceId = uint32_t(deviceId);
        q.nChannel = channel;
        q.tEnd = int32_t(QDateTime::currentSecsSinceEpoch());
        q.tStart = q.tEnd - 86400;
        q.nRecordType = type;
        q.nPageSize = 320;
        Store()->SetRecordQuery(queryId, &q);
        return ReplyResult(Request(MSG_PB_QUERY_FILE, queryId, 0, 0));
    }

    // A playback request of the page: 402 to 407 with the fields the module reads.
    int Request(int msgId, int id, int mode, int value7, int value6 = 0, int value2 = 0, const QByteArray &path = {})
    {
        return Post(msgId, MSG_KIND_REQUEST, [&](Inner_Msg_t &m) {
            PbStart::session(m) = id;
            PbStart::mode(m) = mode;
            m.param[2] = value2;
            m.param[6] = value6;
            m.param[7] = value7;
            qstrncpy(m.text[0], path.constData(), sizeof m.text[0]);
        });
    }

    // A file playback or download of one entry of a search result, stored under a new id.
    int StoreFile(int id, const RecordResultCopy &found, int index, LiveTestWindow *window = nullptr)
    {
        Series_Play_Info_t info;
        info.lPlayID = id;
        info.lDevID = int(found.files.at(size_t(index)).dwDeviceId);
        info.nChannel = found.files.at(size_t(index)).bChannel;
        info.vecFiles = found.files;
        info.nFileIndex = index;
        info.nWndNo = window ? 0 : -1;
        info.pWnd = window;
        info.hWnd = window ? window->Handle() : 0;
        Store()->SetFilePlayback(id, &info);
        return id;
    }

    // The first notification 9 of a session that `match` accepts.
    bool TakePlayback(int sessionId, std::function<bool(const Inner_Msg_t &)> match, Inner_Msg_t *out = nullptr,
                      int timeoutMs = 30000)
    {
        auto pick = [&](const Inner_Msg_t &m) {
            return m.msgId == MSG_NTF_PLAYBACK && PlaybackNotify::session(m) == sessionId && match(m);
        };
        return QTest::qWaitFor([&] { return Take(pick, out); }, timeoutMs);
    }

    CPlaybackSession *Session(int deviceId, int channel)
    {
        return router->PlayBackMdl()->FindSession(CDataCenter::ChannelKey(deviceId, channel));
    }

    int SimControl(const QByteArray &command, std::string *text = nullptr)
    {
        return devsim::DevsimClient::controlOnce(command.constData(), text, SimServicePort());
    }
};
