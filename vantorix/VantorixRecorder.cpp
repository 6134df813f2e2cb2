/*
 * Feeds one device channel's live stream into a play library port and records files from that
 * port. Open opens and starts the port, then starts the device stream, whose OnData callback hands
 * every buffer to the port. OnPicture counts decoded pictures, which the owner polls before
 * calling BeginFile. BeginFile and EndFile start and stop the library's data recording on the same
 * port. Close undoes Open in reverse and runs again in the destructor.
 */
#include "vantorix/VantorixRecorder.h"

#include "engine/LocalFileNames.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CPlaySdkWrapper.h"

namespace {
const int kStreamBufferSize = 7680000;
const int kMainStream = 0;
} // namespace

VantorixRecorder::VantorixRecorder(int port, int deviceId, int channel)
    : m_port(port), m_deviceId(deviceId), m_channel(channel)
{
}

VantorixRecorder::~VantorixRecorder()
{
    Close();
}

bool VantorixRecorder::Open(CNetSdkWrapper *adapter, CPlaySdkWrapper *player, int loginHandle)
{
    // A login handle of 0 means not logged in; the scheduler's Login returns 0 when it fails.
    if (!adapter || !player || loginHandle == 0)
        return false;
    m_adapter = adapter;
    m_player = player;
    m_loginHandle = loginHandle;
    if (!player->OpenStreamEx(m_port, kStreamBufferSize, 0, &VantorixRecorder::OnPicture, 1, this))
        return false;
    // The port is playing before StartRealPlay, so OnData can feed it from its first call.
    player->StartPlay(m_port, nullptr);
    int error = 0;
    m_streamHandle =
        adapter->StartRealPlay(loginHandle, m_channel, kMainStream, 0, &VantorixRecorder::OnData, this, &error);
    // A handle of zero or less is a refusal. It is reset to 0 so that Close skips StopRealPlay and
    // only closes the port opened above.
    if (m_streamHandle <= 0) {
        m_streamHandle = 0;
        Close();
        return false;
    }
    return true;
}

bool VantorixRecorder::BeginFile(const QByteArray &dir, int fac, const QByteArray &deviceName, int32_t when, int format)
{
    if (!m_player || HasFile() || dir.isEmpty())
        return false;
    int libraryFormat = 0;
    const QByteArray extension = LocalFileNames::RecordExtension(format, m_player->GetH265(m_port), &libraryFormat);
    // The name's limit leaves room for the directory and the slash. For example, a 40-byte
    // directory leaves MAX_NAME_BYTES - 41 for the name. A name that cannot fit comes back empty.
    const QByteArray name = LocalFileNames::RecordFileName(fac, deviceName, m_channel, when, extension,
                                                           LocalFileNames::MAX_NAME_BYTES - dir.size() - 1);
    if (name.isEmpty())
        return false;
    const QByteArray path = dir + '/' + name;
    if (!m_player->StartDataRecord(m_port, path.constData(), libraryFormat))
        return false;
    // The path is kept only after the library accepts it, so HasFile means a recording is running.
    m_file = path;
    m_fileBegun = when;
    return true;
}

void VantorixRecorder::EndFile()
{
    if (m_player && HasFile())
        m_player->StopDataRecord(m_port);
    m_file.clear();
}

void VantorixRecorder::Close()
{
    // The stream first: the adapter calls OnData no more once its stop has returned.
    if (m_adapter && m_streamHandle > 0)
        m_adapter->StopRealPlay(m_streamHandle, m_loginHandle, m_channel);
    m_streamHandle = 0;
    // The file is stopped before the port stops playing and is closed.
    EndFile();
    if (m_player) {
        m_player->StopPlay(m_port);
        m_player->CloseStream(m_port);
    }
    m_player = nullptr;
    m_adapter = nullptr;
}

void VantorixRecorder::OnData(int, int dataType, const char *data, int length, void *user)
{
    auto *self = static_cast<VantorixRecorder *>(user);
    // This runs on the adapter's thread and drops null or empty buffers.
    if (self->m_player && data && length > 0)
        self->m_player->InputData(self->m_port, reinterpret_cast<const unsigned char *>(data), length, dataType);
}

void VantorixRecorder::OnPicture(int, const char *, int, int, int, int, int, void *user)
{
    // The count is atomic because the owner's thread reads it through HasPicture.
    ++static_cast<VantorixRecorder *>(user)->m_pictures;
}
