#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>

class CNetSdkWrapper;
class CPlaySdkWrapper;

// One channel recorded by the record program: the device's live stream fed into a port of the
// play library, whose local recording writes the file, as the live session records. The file is
// begun once a picture has been decoded, when the stream's codec (and so the file's kind) is known.
//
// Owner's thread for Open, BeginFile and Close; the adapter's stream thread reaches OnData and the
// play library's thread OnPicture. Close stops the stream first: no data comes after it.
class VantorixRecorder
{
public:
    VantorixRecorder(int port, int deviceId, int channel);
    ~VantorixRecorder();
    VantorixRecorder(const VantorixRecorder &) = delete;
    VantorixRecorder &operator=(const VantorixRecorder &) = delete;

    // The stream of a logged-in device; false when the play library or the adapter refuses.
    bool Open(CNetSdkWrapper *adapter, CPlaySdkWrapper *player, int loginHandle);
    // True once a picture has been decoded.
    bool HasPicture() const { return m_pictures.load() > 0; }
    // A file in `dir` named as a local recording of the live session, in `format` (1 AVI, 2 MP4,
    // other the raw stream), begun at `when`. False when it cannot be named or the play library
    // refuses it.
    bool BeginFile(const QByteArray &dir, int fac, const QByteArray &deviceName, int32_t when, int format);
    bool HasFile() const { return !m_file.isEmpty(); }
    QByteArray File() const { return m_file; }
    int32_t FileBegun() const { return m_fileBegun; }
    // Closes the file; the stream goes on, and the next file can be begun.
    void EndFile();
    void Close();

    int DeviceId() const { return m_deviceId; }
    int Channel() const { return m_channel; }
    int Port() const { return m_port; }

private:
    static void OnData(int handle, int dataType, const char *data, int length, void *user);
    static void OnPicture(int port, const char *buf, int size, int width, int height, int stamp, int frameType,
                          void *user);

    const int m_port;
    const int m_deviceId;
    const int m_channel;
    CNetSdkWrapper *m_adapter = nullptr;
    CPlaySdkWrapper *m_player = nullptr;
    int m_loginHandle = 0;
    int m_streamHandle = 0;
    std::atomic<uint64_t> m_pictures{0};
    QByteArray m_file;
    int32_t m_fileBegun = 0;
};
