/*
 * Lists the desktop's monitors from Qt's screens and picks the one that best matches a window
 * rectangle. Capture fills the list with the primary screen first, and MonitorOf returns an index
 * into such a list.
 */
#include "platform/ddraw/ScreenList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <climits>

bool ScreenList::Capture(QVector<MonitorDevice> &out)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    QVector<MonitorDevice> found;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        found.append({primary->name(), primary->geometry()});
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            found.append({screen->name(), screen->geometry()});
    }
    if (found.isEmpty())
        return false;
    // out is left untouched on every failure path.
    out = found;
    return true;
}

int ScreenList::MonitorOf(const QVector<MonitorDevice> &monitors, const QRect &window)
{
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect common = monitors[i].geometry.intersected(window);
        const qint64 area = qint64(common.width()) * common.height();
        // The strict comparison keeps the earlier monitor on equal overlap, so the primary, listed
        // first by Capture, wins ties.
        if (!common.isEmpty() && area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0)
        return best;
    // Off every monitor: the one whose area lies closest to the window's centre.
    const QPoint c = window.center();
    qint64 bestDistance = LLONG_MAX;
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect &g = monitors[i].geometry;
        const qint64 dx = c.x() < g.left() ? g.left() - c.x() : (c.x() > g.right() ? c.x() - g.right() : 0);
        const qint64 dy = c.y() < g.top() ? g.top() - c.y() : (c.y() > g.bottom() ? c.y() - g.bottom() : 0);
        // Squared distance from the centre to the monitor's nearest point, zero on an axis the
        // centre lies within: centre (2000,500) against (0,0) 1920x1080 gives dx 81, dy 0, d 6561.
        const qint64 d = dx * dx + dy * dy;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
