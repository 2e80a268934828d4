// One object-store database in memory, and its file: a checked image that is replaced whole.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "pocketpc/object_store.h"

struct StoredProperty {
    CEPROPID id;
    std::vector<BYTE>
        data;  // the value's bytes: little-endian numbers, UTF-16 text without terminator
};

struct StoredRecord {
    CEOID oid;
    std::vector<StoredProperty> properties;
};

struct DatabaseImage {
    CEOID oid = 0;
    DWORD type = 0;
    DWORD flags = 0;
    std::wstring name;
    std::vector<SORTORDERSPEC> sortOrders;
    CEOID nextRecordOid = 1;
    FILETIME lastModified = {};
    std::vector<StoredRecord> records;  // in sort order
};

// Size in bytes of a value of a fixed-size type, 0 for text and blobs, -1 for an unknown type.
int FixedValueSize(WORD type);

std::vector<BYTE> SerializeDatabase(const DatabaseImage& image);

// Parses a whole file; false if anything in it is out of place (the checksum included).
bool ParseDatabase(const BYTE* bytes, size_t size, DatabaseImage* image);

// Reads and checks a database file. Returns 0, ERROR_FILE_NOT_FOUND when there is no file,
// ERROR_FILE_CORRUPT when the file is damaged, or the error of the failed file call.
// The file is only read.
DWORD LoadDatabaseFile(const std::wstring& path, DatabaseImage* image, DWORD* fileSize);

// Writes the image to a new file beside `path`, flushes it and moves it over `path` in one
// step, so that `path` holds either its old or its new contents at any moment. With
// `replace` false an existing `path` is kept and the call fails. Returns 0 or the error.
DWORD SaveDatabaseFile(const std::wstring& path, const std::vector<BYTE>& bytes, bool replace);
