// One object-store database in memory, and its file: a checked base image followed by a
// journal of checked entries, one per change, in space allocated when the file was written.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "pocketpc/object_store.h"

const CEOID kFirstDatabaseOid = 0x80000000u;  // record identifiers stay below it

const DWORD kMaxJournalSize = 1024 * 1024;
const DWORD kMaxJournalEntry = 2048;  // a larger change rewrites the file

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

// One property of a change: a new value, or its removal.
struct PropertyChange {
    bool remove = false;
    StoredProperty property;
};

// One change of a database, as a journal entry holds it.
struct JournalEntry {
    enum Kind : WORD { kWrite = 1, kDelete = 2 };
    WORD kind = kWrite;
    CEOID oid = 0;  // the record; a write to the database's next record identifier adds it
    DWORD index = 0;  // write: the record's place in sort order afterwards
    FILETIME lastModified = {};
    std::vector<PropertyChange> changes;  // write: applied in this order
};

// Where a loaded or written file stands.
struct JournalState {
    DWORD start = 0;  // offset of the journal area
    DWORD capacity = 0;  // its size; 0 in a file of the old format, which has none
    DWORD used = 0;  // bytes of whole entries
    DWORD sequence = 0;  // number of the last entry, or of the base image when there is none
    DWORD baseCrc = 0;  // checksum of the base image; every entry's checksum starts from it
    bool torn = false;  // a last entry that was cut short lies at `used`
    DWORD fileSize = 0;
    ULONGLONG fileId = 0;  // volume and file index of the loaded file, 0 when unknown
};

// Size in bytes of a value of a fixed-size type, 0 for text and blobs, -1 for an unknown type.
int FixedValueSize(WORD type);

// Applies the changes in order; false, with the record in an unknown state, if a value does
// not fit its type or the record would hold too many properties.
bool ApplyPropertyChanges(const std::vector<PropertyChange>& changes, StoredRecord* record);

// Applies one entry as the journal replay does; false if it does not fit the image.
bool ApplyJournalEntry(const JournalEntry& entry, DatabaseImage* image);

// A whole file: the image as the base, `sequence` as its number, and `journalSize` bytes of
// zeros ahead for entries. Fills `journal` with the new file's state.
std::vector<BYTE> SerializeDatabase(const DatabaseImage& image, DWORD sequence, DWORD journalSize,
                                    JournalState* journal);

// The bytes of the entry that follows the journal's last one.
std::vector<BYTE> EncodeJournalEntry(const JournalEntry& entry, const JournalState& journal);

// Whether each 512-byte sector that the entry would cover at `offset` in the file gets a
// non-zero byte of it, which tells a whole entry that was changed from one a power cut tore.
bool EntryMarksEverySector(const std::vector<BYTE>& entry, DWORD offset);

// Parses a whole file of either format and replays its journal. False if anything in it is
// out of place; a last entry cut short is not: it is left out and `journal->torn` set.
bool ParseDatabase(const BYTE* bytes, size_t size, DatabaseImage* image, JournalState* journal);

// The file calls below go through CurrentStoreDisk() (object_store_disk.h).

// Reads and checks a database file. Returns 0, ERROR_FILE_NOT_FOUND when there is no file,
// ERROR_FILE_CORRUPT when the file is damaged, or the error of the failed file call.
// The file is only read, and closed again.
DWORD LoadDatabaseFile(const std::wstring& path, DatabaseImage* image, JournalState* journal);

// Writes the bytes to a new file beside `path`, flushes it, moves it over `path` in one step
// and flushes the folder, so that `path` holds either its old or its new contents at any
// moment, also after a power cut. With `replace` false an existing `path` is kept and the call
// fails. Returns 0 or the error; after an error `path` may hold either.
DWORD SaveDatabaseFile(const std::wstring& path, const std::vector<BYTE>& bytes, bool replace);

// Writes an entry at the journal's end in place and flushes the file. Returns 0 or the error;
// ERROR_FILE_CORRUPT, with nothing written, when the room there is no longer all zeros.
DWORD AppendJournalEntry(HANDLE file, const JournalState& journal, const std::vector<BYTE>& entry);
