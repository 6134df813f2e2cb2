#pragma once
// A device that is an RTSP camera: its encoded loops served by gst-rtsp-server on 127.0.0.1,
// each on its own path, behind the device's user and password. Runs its own GLib loop thread.
#include "platform/devsim/DevsimEncodedLoop.h"

#include <QString>
#include <memory>
#include <vector>

class DevsimRtspService
{
public:
    struct Mount
    {
        QString path; // e.g. "/stream.sdp1"
        std::shared_ptr<const DevsimEncodedLoop> loop;
    };

    DevsimRtspService();
    ~DevsimRtspService();
    DevsimRtspService(const DevsimRtspService &) = delete;
    DevsimRtspService &operator=(const DevsimRtspService &) = delete;

    // False with a message when the port cannot be bound.
    bool start(int port, const QString &user, const QString &password, const std::vector<Mount> &mounts,
               QString *error);
    // Closes every client connection and the port.
    void stop();
    bool isRunning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
