#pragma once

// Results of the user, role and account-list stores (STORE_FULL also of adding a device or group,
// STORE_TOO_LARGE of adding or changing a device). A store never shows a message itself: it
// returns one of these and the page that called it tells the operator.
enum StoreResult {
    STORE_OK = 0,
    STORE_NOT_FOUND = -1,      // no such record, or nothing to change
    STORE_NOT_LOADED = -101,   // the file is missing or empty, or the data folder is unknown
    STORE_WRITE_FAILED = -102, // the file could not be written; the old one is still there
    STORE_DAMAGED = -103,      // the file is not well-formed XML; a copy was kept aside, nothing written
    STORE_FULL = -104,         // every id up to INT_MAX has been given out; nothing written
    STORE_NO_RIGHT = -105,     // the current user may not make the change (it was told); nothing changed
    STORE_TOO_LARGE = -106,    // the file would be larger than the start reads back; nothing changed
};
