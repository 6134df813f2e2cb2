#pragma once

#include "app/StoreDamageReport.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// The stores a start read in part: each kept a copy of its damaged file ("<file>.damaged", noted
// in StoreDamageReport) and goes on with what it could read. Once the start has told the copies,
// each is written again from what was read, so that the next start reads it whole and tells
// nothing; the report says how many records each kept. The start makes one and hands it to the
// loads of its stores: a store registers itself when its load kept a copy, and the registration
// ends with the store.
//
// Thread-safe; no lock is held while a store writes.
class StoresReadInPart
{
    struct State;

public:
    // Ends its registration as it goes; empty when nothing waits.
    class Registration
    {
    public:
        Registration() = default;
        ~Registration();
        Registration(Registration &&other) noexcept;
        Registration &operator=(Registration &&other) noexcept;
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        friend class StoresReadInPart;
        void end();
        std::weak_ptr<State> m_state;
        quint64 m_id = 0;
    };

    StoresReadInPart();
    ~StoresReadInPart();
    StoresReadInPart(const StoresReadInPart &) = delete;
    StoresReadInPart &operator=(const StoresReadInPart &) = delete;

    // Taken as a store's load begins: the copies noted after it are the load's.
    static int LoadBegins();
    // After the load that began at `begun`: when it kept a copy of `file` that the operator has
    // not been told of yet, the store registers with the `kept` records it uses (0: nothing could
    // be read) and `rewrite`, which writes it again from what was read and answers whether it was
    // written. Empty otherwise, and without a registry (a load outside the start): the file then
    // stays as it is, and the next start tells it again.
    static Registration RegisterIfKept(StoresReadInPart *registry, int begun, const QString &file, int kept,
                                       std::function<bool()> rewrite);

    // The entries not yet told (StoreDamageReport::TakeUntold), with the records each registered
    // store kept; each of those stores is written again first, on the caller's thread, so that
    // the entries say which could not be.
    QList<StoreDamageReport::Entry> TakeUntold();

private:
    std::shared_ptr<State> m_state;
};
