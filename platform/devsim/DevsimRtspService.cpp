#include "platform/devsim/DevsimRtspService.h"

#include <future>
#include <thread>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

namespace {

// What one client's media replays: the loop and how far it got.
struct Feed
{
    std::shared_ptr<const DevsimEncodedLoop> loop;
    // Frames pushed so far; the packet sent is this index modulo the loop's count.
    guint64 index = 0;
};

struct MountContext
{
    std::shared_ptr<const DevsimEncodedLoop> loop;
};

void onNeedData(GstElement *source, guint, gpointer user)
{
    auto *feed = static_cast<Feed *>(user);
    const DevsimEncodedLoop &loop = *feed->loop;
    const auto &packet = loop.packets().at(int(feed->index % guint64(loop.count())));
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, gsize(packet.data.size()), nullptr);
    gst_buffer_fill(buffer, 0, packet.data.constData(), gsize(packet.data.size()));
    // Frame duration comes from fps, or 25 when fps is 0. At 25 fps, index 50 gets PTS 2 s.
    const GstClockTime frame = GST_SECOND / GstClockTime(loop.fps() > 0 ? loop.fps() : 25);
    GST_BUFFER_PTS(buffer) = feed->index * frame;
    GST_BUFFER_DURATION(buffer) = frame;
    // Non-key packets are flagged as delta units, so the payloader knows where key frames are.
    if (!packet.key)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    ++feed->index;
    // gst_app_src_push_buffer takes ownership of the buffer.
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
}

void onMediaConfigure(GstRTSPMediaFactory *, GstRTSPMedia *media, gpointer user)
{
    auto *mount = static_cast<MountContext *>(user);
    GstElement *element = gst_rtsp_media_get_element(media);
    GstElement *source = gst_bin_get_by_name_recurse_up(GST_BIN(element), "src");
    // The caps declare an Annex B byte stream with whole access units, matching one packet per
    // push.
    GstCaps *caps = gst_caps_new_simple(mount->loop->isH265() ? "video/x-h265" : "video/x-h264", "stream-format",
                                        G_TYPE_STRING, "byte-stream", "alignment", G_TYPE_STRING, "au", nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    // Each media gets a fresh feed starting at packet 0, freed together with the media by the data
    // key's destroy function.
    auto *feed = new Feed{mount->loop, 0};
    g_object_set_data_full(G_OBJECT(media), "korvel-feed", feed, [](gpointer p) { delete static_cast<Feed *>(p); });
    g_signal_connect(source, "need-data", G_CALLBACK(onNeedData), feed);
    gst_object_unref(source);
    gst_object_unref(element);
}

GstRTSPFilterResult dropClient(GstRTSPServer *, GstRTSPClient *, gpointer)
{
    // Used on shutdown to remove every connected client.
    return GST_RTSP_FILTER_REMOVE;
}

} // namespace

struct DevsimRtspService::Impl
{
    std::thread thread;
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    // Mount contexts are the user data of the media-configure signals, so they must outlive the
    // server thread; they are replaced only at the next start.
    std::vector<std::unique_ptr<MountContext>> mounts;
    bool running = false;
};

DevsimRtspService::DevsimRtspService() : m(new Impl)
{
}

DevsimRtspService::~DevsimRtspService()
{
    stop();
}

bool DevsimRtspService::isRunning() const
{
    return m->running;
}

bool DevsimRtspService::start(int port, const QString &user, const QString &password, const std::vector<Mount> &mounts,
                              QString *error)
{
    // When already running, the new port, credentials and mounts are ignored.
    if (m->running)
        return true;
    gst_init(nullptr, nullptr);
    m->mounts.clear();
    for (const Mount &mount : mounts)
        m->mounts.push_back(std::make_unique<MountContext>(MountContext{mount.loop}));
    m->context = g_main_context_new();
    m->loop = g_main_loop_new(m->context, FALSE);
    // bound is captured by reference, which holds because start waits on ready before returning
    // and the thread stops using it after set_value.
    std::promise<bool> bound;
    std::future<bool> ready = bound.get_future();
    const QByteArray service = QByteArray::number(port);
    const QByteArray userText = user.toUtf8(), passwordText = password.toUtf8();
    std::vector<QByteArray> paths;
    paths.reserve(mounts.size());
    for (const Mount &mount : mounts)
        paths.push_back(mount.path.toUtf8());
    m->thread = std::thread([this, service, userText, passwordText, paths, &bound] {
        // All GStreamer objects are created and used on this thread, under its own default
        // context.
        g_main_context_push_thread_default(m->context);
        GstRTSPServer *server = gst_rtsp_server_new();
        gst_rtsp_server_set_address(server, "127.0.0.1");
        gst_rtsp_server_set_service(server, service.constData());
        GstRTSPMountPoints *points = gst_rtsp_server_get_mount_points(server);
        for (size_t i = 0; i < paths.size(); ++i) {
            MountContext *mount = m->mounts.at(i).get();
            GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
            gst_rtsp_media_factory_set_launch(
                factory,
                mount->loop->isH265() ? "( appsrc name=src ! rtph265pay name=pay0 pt=96 config-interval=-1 )"
                                      : "( appsrc name=src ! rtph264pay name=pay0 pt=96 config-interval=-1 )");
            // Unshared, so each client builds its own pipeline and feed and starts from the loop's
            // beginning.
            gst_rtsp_media_factory_set_shared(factory, FALSE);
            gst_rtsp_media_factory_add_role(factory, "viewer", GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                            GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
            g_signal_connect(factory, "media-configure", G_CALLBACK(onMediaConfigure), mount);
            gst_rtsp_mount_points_add_factory(points, paths.at(i).constData(), factory);
        }
        g_object_unref(points);
        GstRTSPAuth *auth = gst_rtsp_auth_new();
        // A single token with the viewer role serves the one user; the role grants access to and
        // construction of every factory.
        GstRTSPToken *token = gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, "viewer", nullptr);
        gchar *basic = gst_rtsp_auth_make_basic(userText.constData(), passwordText.constData());
        gst_rtsp_auth_add_basic(auth, basic, token);
        g_free(basic);
        gst_rtsp_token_unref(token);
        gst_rtsp_server_set_auth(server, auth);
        g_object_unref(auth);
        const guint source = gst_rtsp_server_attach(server, m->context);
        // A source id of 0 means the port could not be bound; the thread then skips running and
        // just releases the server.
        bound.set_value(source != 0);
        if (source != 0) {
            g_main_loop_run(m->loop);
            // After the loop quits, clients are dropped and the listening source removed before
            // the server is released.
            gst_rtsp_server_client_filter(server, dropClient, nullptr);
            g_source_destroy(g_main_context_find_source_by_id(m->context, source));
            // Let the dropped clients' sources finish.
            while (g_main_context_iteration(m->context, FALSE)) {
            }
        }
        g_object_unref(server);
        g_main_context_pop_thread_default(m->context);
    });
    if (!ready.get()) {
        // On failure the thread has already finished; join it and free the loop and context.
        m->thread.join();
        g_main_loop_unref(m->loop);
        g_main_context_unref(m->context);
        m->loop = nullptr;
        m->context = nullptr;
        *error = QStringLiteral("cannot serve RTSP on 127.0.0.1:%1").arg(port);
        return false;
    }
    m->running = true;
    return true;
}

void DevsimRtspService::stop()
{
    if (!m->running)
        return;
    // The quit runs inside the server's context, on the server thread.
    g_main_context_invoke(
        m->context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop *>(loop));
            return G_SOURCE_REMOVE;
        },
        m->loop);
    m->thread.join();
    g_main_loop_unref(m->loop);
    g_main_context_unref(m->context);
    m->loop = nullptr;
    m->context = nullptr;
    m->running = false;
}
