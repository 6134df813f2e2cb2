/*
 * One talk with a device. Start checks the device, its adapter, its login state, its audio format
 * and its codec. It then opens the capture, the playback and the device's talk in that order, and
 * undoes the opened steps on any failure. While the talk handle is nonzero, captured blocks are
 * framed and sent to the device, and the device's audio goes to the decoder. Stop zeroes the
 * handle, so later callbacks drop their data.
 */
#include "engine/CDevTalkSession.h"

#include <cstring>

#include "decode/CDecodeChannelMgr.h"
#include "decode/G711Encode.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
enum { LoginStateLoggedIn = 2, TagPcm8 = 7, TagPcm16 = 12, TagALaw = 14, TagMuLaw = 10 };

void TalkCaptureCallback(const char *block, int length, void *user)
{
    if (auto *session = static_cast<CDevTalkSession *>(user))
        session->SendCaptured(block, length);
}

void DevTalkDataCallback(int handle, const char *data, int length, unsigned char flag, void *user)
{
    if (auto *session = static_cast<CDevTalkSession *>(user))
        session->OnTalkData(handle, data, length, flag);
}
}

CDevTalkSession::CDevTalkSession(int deviceId, int audioType) : audioType(audioType), deviceId(deviceId)
{
}

CDevTalkSession::~CDevTalkSession()
{
    Stop();
}

bool CDevTalkSession::CodecOf(int type, int bits, int *blockLength, int *port, int *frameTag)
{
    // Types 0 and 1 are raw PCM in 1024-byte blocks, on port 100 for type 0 and port 99 for type
    // 1, with the tag taken from the sample width. Type 2 is A-law in 960-byte blocks and type 4
    // is mu-law in 320-byte blocks, both on port 99.
    switch (type) {
    case 0:
    case 1:
        *blockLength = 1024;
        *port = type == 0 ? 100 : 99;
        *frameTag = bits == 16 ? TagPcm16 : TagPcm8;
        return true;
    case 2:
        *blockLength = 960;
        *port = 99;
        *frameTag = TagALaw;
        return true;
    case 4:
        *blockLength = 320;
        *port = 99;
        *frameTag = TagMuLaw;
        return true;
    default:
        // No encoder: the device would get nothing but empty frames.
        return false;
    }
}

bool CDevTalkSession::Start()
{
    CDataCenter *center = CDataCenter::GetInstance();
    {
        CDeviceRef device(deviceId);
        if (!device)
            return false;
        fac = device->DevFac;
        loginHandle = device->loginHandle;
    }
    CNetSdkWrapper *wrapper = CSdkManager::GetInstance()->GetNetSdk(fac);
    if (!wrapper || center->GetDeviceLoginState(deviceId) != LoginStateLoggedIn)
        return false;
    VG_TALK_PARAM format = {};
    if (center->FindTalkAudioFormat(deviceId, audioType, &format) != 0)
        return false;
    bitsPerSample = format.nBitsPerSample;
    formatValue = format.nFormat;
    int blockLength = 0;
    if (!CodecOf(audioType, bitsPerSample, &blockLength, &audioPort, &tag))
        return false;
    CDecodeChannelMgr *manager = CDecodeChannelMgr::GetInstance();
    if (!manager->OpenAudioRecord(TalkCaptureCallback, bitsPerSample, formatValue, blockLength, 0, this, fac))
        return false;
    if (!manager->OpenTalkAudio(audioPort, fac)) {
        manager->CloseAudioRecord(fac);
        return false;
    }
    // A zero handle means the device refused the talk. The capture and the playback are then
    // closed in reverse order of opening.
    const int handle = wrapper->StartTalk(loginHandle, &format, DevTalkDataCallback, this);
    if (!handle) {
        manager->CloseTalkAudio(audioPort, fac);
        manager->CloseAudioRecord(fac);
        return false;
    }
    talkHandle = handle;
    // started is set only here, so a Stop after a failed Start does nothing; the failed Start has
    // already closed what it opened.
    started = true;
    return true;
}

bool CDevTalkSession::Stop()
{
    if (!started)
        return true;
    CDecodeChannelMgr *manager = CDecodeChannelMgr::GetInstance();
    manager->CloseAudioRecord(fac);
    manager->CloseTalkAudio(audioPort, fac);
    // Zeroing the handle before StopTalk makes SendCaptured and OnTalkData, which check it, drop
    // anything that arrives from now on.
    const int handle = talkHandle.exchange(0);
    if (CNetSdkWrapper *wrapper = CSdkManager::GetInstance()->GetNetSdk(fac))
        wrapper->StopTalk(handle, 0);
    started = false;
    return true;
}

void CDevTalkSession::SendCaptured(const char *block, int length)
{
    // The handle is read once, so the whole frame goes to the talk it was built for even if Stop
    // runs meanwhile.
    const int handle = talkHandle;
    if (!handle || !block || length <= 0)
        return;
    // The buffer is allocated on the first block and reused, then zeroed for each frame, so bytes
    // 0 and 1 of the header stay zero.
    if (!sendBuffer)
        sendBuffer.reset(new char[SendBufferSize]);
    char *frame = sendBuffer.get();
    std::memset(frame, 0, SendBufferSize);
    char *payload = frame + HeaderSize;
    int count = 0;
    if (tag == TagALaw || tag == TagMuLaw) {
        // G.711 turns each 16-bit sample into one byte, so a block of length bytes needs length/2
        // payload bytes. For example, a 960-byte block needs 480 of the 4088 bytes available.
        if (length / 2 > SendBufferSize - HeaderSize)
            return;
        auto encode = tag == TagALaw ? EncodeG711ALaw : EncodeG711MuLaw;
        encode(reinterpret_cast<const int16_t *>(block), reinterpret_cast<uint8_t *>(payload), length, &count);
    } else {
        // A longer block would not fit the frame; the capture blocks of the codecs stay below it.
        if (length > SendBufferSize - HeaderSize)
            return;
        std::memcpy(payload, block, size_t(length));
        // Only 8-bit samples are unsigned: they are made signed. 16-bit samples are signed already.
        if (tag == TagPcm8)
            for (int i = 0; i < length; ++i)
                payload[i] = char(uint8_t(payload[i]) - 128);
        count = length;
    }
    frame[2] = 0x01;
    frame[3] = char(0xF0);
    frame[4] = char(tag);
    frame[5] = 2;
    // Bytes 6 and 7 hold the payload length, low byte first: a count of 1024 gives 0x00 and then
    // 0x04.
    frame[6] = char(count & 0xFF);
    frame[7] = char((count >> 8) & 0xFF);
    if (CNetSdkWrapper *wrapper = CSdkManager::GetInstance()->GetNetSdk(fac))
        wrapper->SendTalkData(handle, frame, count + HeaderSize);
}

void CDevTalkSession::OnTalkData(int handle, const char *data, int length, unsigned char flag)
{
    // Data from a stopped talk or another talk handle is dropped.
    if (handle == 0 || handle != talkHandle || !data || length <= 0)
        return;
    CDecodeChannelMgr::GetInstance()->InputTalkAudio(audioPort, fac, reinterpret_cast<const unsigned char *>(data),
                                                     length, flag);
}
