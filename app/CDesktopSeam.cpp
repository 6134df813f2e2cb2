/*
 * Keeps one shared state, guarded by a mutex, holding the count of live scopes and the URLs
 * recorded while any scope lives. openUrl either records the URL under that lock, or queues the
 * desktop request onto the application object so it runs in the GUI thread.
 */
#include "app/CDesktopSeam.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <mutex>

namespace {
struct SeamState
{
    std::mutex mutex; // openUrl comes from any thread
    int scopes = 0;
    QList<QUrl> opened;
};

SeamState &state()
{
    static SeamState s;
    return s;
}
} // namespace

void CDesktopSeam::openUrl(const QUrl &url)
{
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().scopes > 0) {
            state().opened.append(url);
            return;
        }
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // With no application object nothing is opened. The lambda holds its own copy of the URL, so
    // the queued call stays valid after the caller returns.
    QMetaObject::invokeMethod(
        app, [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
}

CDesktopSeam::Scope::Scope()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().scopes;
}

CDesktopSeam::Scope::~Scope()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // Scopes may nest: only the last one to end clears the record, so an outer scope still sees
    // URLs recorded inside an inner one.
    if (--state().scopes == 0)
        state().opened.clear();
}

QList<QUrl> CDesktopSeam::opened()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().opened;
}

QList<QUrl> CDesktopSeam::takeOpened()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    QList<QUrl> all;
    all.swap(state().opened);
    return all;
}
