#include "widgets/CNativePlace.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {
template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;
} // namespace

QRect CNativePlace::FrameGeometry(const QWidget *window)
{
    QRect frame = window->frameGeometry();
    const WId id = window->internalWinId();
    // Under a scale factor X's pixels are not Qt's: Qt's belief is kept there.
    if (!id || QGuiApplication::platformName() != QLatin1String("xcb")
        || !qFuzzyCompare(window->devicePixelRatioF(), 1.0))
        return frame;
    // A connection of its own: Qt's is not public. A dialog's opening asks once.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        const auto native = static_cast<xcb_window_t>(id);
        const XReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, native), nullptr), &std::free);
        if (geometry) {
            const XReply<xcb_translate_coordinates_reply_t> at(
                xcb_translate_coordinates_reply(
                    connection, xcb_translate_coordinates(connection, native, geometry->root, 0, 0), nullptr),
                &std::free);
            // The window's own place on the root, the frame around it as Qt knows its margins.
            if (at)
                frame.moveTopLeft(QPoint(at->dst_x, at->dst_y) + frame.topLeft() - window->geometry().topLeft());
        }
    }
    xcb_disconnect(connection);
    return frame;
}
