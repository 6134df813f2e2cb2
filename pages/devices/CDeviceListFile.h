#pragma once

#include "model/DEVICE_INFO.h"
#include "pages/devices/CDeviceListSnapshot.h"

#include <QString>

// The device list file "DeviceList": every device of the model as one element, the password
// enciphered with the user name; characters XML cannot hold are left out of the texts. Export
// writes it, Import adds each device it describes through the main window's device operations
// (duplicates are refused there), saves the store and then logs each addition, in one go
// (CDeviceListImport in steps).
class CDeviceListFile
{
public:
    enum ImportResult {
        IMPORT_UNREADABLE = -1,
        IMPORT_NO_LIST = -2,
        IMPORT_TOO_LARGE = -3,
        IMPORT_BEYOND_LIMITS = -4,
        IMPORT_NOT_SAVED = -5,
        IMPORT_NO_MEMORY = -6,
        IMPORT_TOO_LARGE_FOR_LIST = -7
    };
    enum ExportResult {
        EXPORTED = 0,
        EXPORT_NOT_WRITTEN = -1,
        EXPORT_TOO_LARGE = -2 // larger than an import reads (XmlFileReader::SizeBound): not written
    };
    // The stored password's form: hex of whole cipher blocks, at most this long.
    enum StoredPassword { CIPHER_BLOCK = 8, STORED_PASSWORD_MAX = 255 };

    // False when the file could not be written.
    static bool Export(const QString &path);
    // The devices as the file lists them, as they are now (taken when Back up is pressed), for Write.
    static CDeviceListSnapshot Snapshot();
    // Writes the file of `devices`; any thread, so that ciphering and writing leave the GUI thread.
    // A file the import would refuse as too large is not written: a file already there stays.
    static ExportResult Write(const QString &path, const CDeviceListSnapshot &devices);
    // What the operator is told of an export that was not EXPORTED.
    static QString ExportFailure(ExportResult result);
    // The number of devices added; IMPORT_UNREADABLE for a missing, empty or malformed file,
    // IMPORT_NO_LIST when no top-level "DeviceList" element is there, IMPORT_TOO_LARGE for a file
    // larger than the guarded reader reads (nothing of it read), IMPORT_BEYOND_LIMITS for one
    // nested deeper or with more attributes to an element than it reads, IMPORT_NOT_SAVED when the
    // store could not be saved (the additions taken back, none logged), IMPORT_NO_MEMORY when the
    // memory ran out while the file was read (nothing added), IMPORT_TOO_LARGE_FOR_LIST when its
    // file would have grown larger than the start reads (taken back too). A record without an address
    // or an adapter is not added; `refused` gets how many there were, `known` how many were in the
    // list already, `failed` how many the list could not take (full, or not saved).
    static int Import(const QString &path, int *refused = nullptr, int *known = nullptr, int *failed = nullptr);
    // A number as the file keeps it: leading blanks and a sign, digits up to the first other
    // character; 0 without digits.
    static long ReadNumber(const QString &text);
    // Whether the device list holds `device` already, as adding it would find.
    static bool Held(const DEVICE_INFO &device);
};
