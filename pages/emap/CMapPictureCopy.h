#pragma once

#include "pages/emap/CMapStore.h"

#include <QObject>
#include <QString>
#include <memory>
#include <thread>

// Copies a picture into the map folder on a thread of its own (CMapStore::CopyPicture), so that the
// window stays free whatever file was chosen. What it did is told on the GUI thread. Cancel stops
// the copy at its next read and nothing of it stays; the object's end waits for its thread (a read
// and a write at most after a Cancel), so that no copy outlives its dialog or the program.
class CMapPictureCopy : public QObject
{
    Q_OBJECT
public:
    explicit CMapPictureCopy(QObject *parent = nullptr);
    ~CMapPictureCopy() override;

    // Starts a copy unless one runs.
    void Start(const QString &dataDir, const QString &source);
    void Cancel();
    bool Running() const { return m_running; }
    // The copies whose thread has not ended, cancelled ones included.
    static int InFlight();

signals:
    // In steps of a hundredth at most.
    void progressed(qint64 done, qint64 whole);
    void finished(const CMapStore::Copied &copied);

private:
    void join();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    bool m_running = false;
};
