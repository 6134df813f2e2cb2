#pragma once

#include <cstdint>

// One device of the data center. Shared by reference: lookups add a reference, holders release it.
// The record stays trivially copyable (it is passed by value); the count is changed atomically.
// Holders change fields of a shared record while others copy it: Assign and FieldLock hold the
// record's lock, so a copy is always one whole version. Copy a shared record only with Assign.
struct DEVICE_INFO
{
    // Held while a holder writes several fields of a shared record; Assign must not be called
    // on the same record meanwhile (the lock is not recursive).
    class FieldLock
    {
    public:
        explicit FieldLock(const DEVICE_INFO &record);
        ~FieldLock();
        FieldLock(const FieldLock &) = delete;
        FieldLock &operator=(const FieldLock &) = delete;

    private:
        const DEVICE_INFO &m_record;
    };

    enum { NAME_LEN = 64, ADDRESS_LEN = 256, USER_LEN = 64, PASSWORD_LEN = 64, P2PID_LEN = 40 };

    int ID;
    char DevName[NAME_LEN];
    char Adress[ADDRESS_LEN];
    char UserName[USER_LEN];
    char PassWord[PASSWORD_LEN];
    char MAC[P2PID_LEN];
    int TotalChannel;
    int AlarmChannel;
    int LoginInfo08; // alarm outputs
    int LoginInfo12; // analog channels
    int DigitChannel;
    int LoginInfo20; // talk channels
    int LoginInfo40; // extra channels
    int LoginInfo44; // further login value
    int loginHandle;
    int auxHandle; // second adapter handle, cleared on disconnect
    int Port;
    int OrgID;
    void *treeItem;
    int DevType;
    int DevFac;
    int bIp;             // connect type
    uint8_t LoginInfo32; // cloud capability
    int LoginInfo36;     // device restriction code
    int refCount;
    int ResolutionWidth;
    int ResolutionHeight;
    int loginState; // status of the last login: 0, 1..10, 11, 12

    int AddRef();
    int Release();
    // Copies every field but the count, holding the locks of both records.
    void Assign(const DEVICE_INFO &other);
    // For a record nobody else holds yet: zeroes every field, the count included.
    void Clear();
    // Puts a terminating zero at the end of every text field.
    void TerminateTexts();
};
