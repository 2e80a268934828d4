// File format of a database (all numbers little-endian):
//   Base image: "CEDBFILE", version 2, base length, journal size, sequence, database oid,
//   type, flags, next record oid, last modified (64 bits), name length + UTF-16 name,
//   sort count + (propid, flags) pairs, record count, records, CRC-32 of everything before it.
//   A record: oid, property count (16 bits), then per property: propid, data length, data.
//   Then zeros up to a multiple of 8 bytes, and the journal: `journal size` bytes, written as
//   zeros with the base, into which each change puts one entry after the last:
//     length of the entry (a multiple of 8), sequence (the base's, plus one per entry),
//     CRC-32 of the base's checksum followed by the entry without this field,
//     kind (16 bits: 1 write, 2 delete), property count (16 bits), record oid, the record's
//     place in sort order afterwards, last modified (64 bits),
//     per property: propid, data length (0xFFFFFFFF: removed), data; zeros up to the length.
//   The file is exactly as long as the base, its padding and the journal.
// Version 1, the format before the journal, is the base image alone, with the file length
// where version 2 has the base length and without journal size and sequence; it is read.
#include "pocketpc/object_store_file.h"

#include "pocketpc/object_store_disk.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

const char kMagic[8] = {'C', 'E', 'D', 'B', 'F', 'I', 'L', 'E'};
const DWORD kVersionWithoutJournal = 1;
const DWORD kVersion = 2;
const DWORD kMaxFileSize = 32 * 1024 * 1024;
const DWORD kEntryHeaderSize = 32;  // length, sequence, CRC, kind, count, oid, index, time
const DWORD kRemovedLength = 0xFFFFFFFFu;
const DWORD kSectorSize = 512;  // what a disk writes whole or not at all

struct Crc32Table {
    DWORD entries[256];
    Crc32Table() {
        for (DWORD i = 0; i < 256; ++i) {
            DWORD c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};

// CRC-32 of the bytes, continuing from the CRC of what came before them.
DWORD Crc32(const BYTE* bytes, size_t size, DWORD before = 0) {
    static const Crc32Table table;
    DWORD c = before ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table.entries[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

DWORD RoundUp8(DWORD n) { return (n + 7) & ~7u; }

DWORD LoadU32(const BYTE* p) {
    DWORD v;
    memcpy(&v, p, 4);
    return v;
}

bool AllZero(const BYTE* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

class Writer {
public:
    explicit Writer(std::vector<BYTE>* out) : out_(out) {}
    void U16(WORD v) { Bytes(&v, 2); }
    void U32(DWORD v) { Bytes(&v, 4); }
    void Bytes(const void* p, size_t n) {
        const BYTE* b = static_cast<const BYTE*>(p);
        out_->insert(out_->end(), b, b + n);
    }

private:
    std::vector<BYTE>* out_;
};

class Reader {
public:
    Reader(const BYTE* p, size_t n) : p_(p), left_(n) {}
    bool U16(WORD* v) { return Bytes(v, 2); }
    bool U32(DWORD* v) { return Bytes(v, 4); }
    bool Bytes(void* v, size_t n) {
        if (n > left_) return false;
        memcpy(v, p_, n);
        p_ += n;
        left_ -= n;
        return true;
    }
    bool Done() const { return left_ == 0; }
    const BYTE* Rest(size_t* left) const {
        *left = left_;
        return p_;
    }

private:
    const BYTE* p_;
    size_t left_;
};

bool IsNotFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Whether a stored value of this length fits the property's type.
bool ValidValueLength(CEPROPID id, DWORD length) {
    int fixed = FixedValueSize(TypeFromPropID(id));
    if (fixed < 0 || (fixed > 0 && length != static_cast<DWORD>(fixed))) return false;
    if (length > CEDB_MAXPROPDATASIZE) return false;
    return TypeFromPropID(id) != CEVT_LPWSTR || length % sizeof(WCHAR) == 0;
}

bool ReadValue(Reader* r, DWORD length, StoredProperty* p) {
    p->data.resize(length);
    return length == 0 || r->Bytes(p->data.data(), length);
}

// Everything of the image from its oid to its records, as both versions hold it.
void WriteBody(Writer* w, const DatabaseImage& image) {
    w->U32(image.oid);
    w->U32(image.type);
    w->U32(image.flags);
    w->U32(image.nextRecordOid);
    w->U32(image.lastModified.dwLowDateTime);
    w->U32(image.lastModified.dwHighDateTime);
    w->U16(static_cast<WORD>(image.name.size()));
    w->Bytes(image.name.data(), image.name.size() * sizeof(WCHAR));
    w->U16(static_cast<WORD>(image.sortOrders.size()));
    for (const SORTORDERSPEC& s : image.sortOrders) {
        w->U32(s.propid);
        w->U32(s.dwFlags);
    }
    w->U32(static_cast<DWORD>(image.records.size()));
    for (const StoredRecord& r : image.records) {
        w->U32(r.oid);
        w->U16(static_cast<WORD>(r.properties.size()));
        for (const StoredProperty& p : r.properties) {
            w->U32(p.id);
            w->U32(static_cast<DWORD>(p.data.size()));
            w->Bytes(p.data.data(), p.data.size());
        }
    }
}

bool ParseBody(Reader* r, DatabaseImage* image) {
    DatabaseImage result;
    WORD nameLength, sortCount;
    if (!r->U32(&result.oid) || !r->U32(&result.type) || !r->U32(&result.flags) ||
        !r->U32(&result.nextRecordOid) || !r->U32(&result.lastModified.dwLowDateTime) ||
        !r->U32(&result.lastModified.dwHighDateTime) || !r->U16(&nameLength))
        return false;
    if (result.oid == 0 || nameLength == 0 || nameLength >= CEDB_MAXDBASENAMELEN) return false;
    if (result.nextRecordOid == 0 || result.nextRecordOid > kFirstDatabaseOid) return false;
    result.name.resize(nameLength);
    if (!r->Bytes(&result.name[0], nameLength * sizeof(WCHAR))) return false;
    if (!r->U16(&sortCount) || sortCount > CEDB_MAXSORTORDER) return false;
    result.sortOrders.resize(sortCount);
    for (SORTORDERSPEC& s : result.sortOrders) {
        if (!r->U32(&s.propid) || !r->U32(&s.dwFlags)) return false;
        if (FixedValueSize(TypeFromPropID(s.propid)) < 0) return false;
    }

    DWORD recordCount;
    if (!r->U32(&recordCount) || recordCount > 0xFFFF) return false;
    result.records.resize(recordCount);
    std::set<CEOID> oids;
    for (StoredRecord& record : result.records) {
        WORD propertyCount;
        if (!r->U32(&record.oid) || !r->U16(&propertyCount)) return false;
        if (record.oid == 0 || record.oid >= result.nextRecordOid) return false;
        if (!oids.insert(record.oid).second) return false;
        record.properties.resize(propertyCount);
        for (StoredProperty& p : record.properties) {
            DWORD dataLength;
            if (!r->U32(&p.id) || !r->U32(&dataLength)) return false;
            if (!ValidValueLength(p.id, dataLength) || !ReadValue(r, dataLength, &p)) return false;
        }
    }
    if (!r->Done()) return false;
    *image = std::move(result);
    return true;
}

bool ValidEntryLength(DWORD length, DWORD room) {
    return length % 8 == 0 && length >= kEntryHeaderSize && length <= kMaxJournalEntry &&
           length <= room;
}

DWORD EntryCrc(const BYTE* entry, DWORD length, DWORD baseCrc) {
    DWORD crc = Crc32(reinterpret_cast<const BYTE*>(&baseCrc), 4);
    crc = Crc32(entry, 8, crc);
    return Crc32(entry + 12, length - 12, crc);
}

// Whether a whole entry of this journal starts at `entry`, with `room` bytes to the journal's end.
bool IsWholeEntry(const BYTE* entry, DWORD room, DWORD baseCrc) {
    if (room < kEntryHeaderSize) return false;
    DWORD length = LoadU32(entry);
    return ValidEntryLength(length, room) && EntryCrc(entry, length, baseCrc) == LoadU32(entry + 8);
}

bool DecodeEntry(const BYTE* bytes, DWORD length, JournalEntry* entry) {
    Reader r(bytes + 12, length - 12);
    WORD count;
    if (!r.U16(&entry->kind) || !r.U16(&count) || !r.U32(&entry->oid) || !r.U32(&entry->index) ||
        !r.U32(&entry->lastModified.dwLowDateTime) || !r.U32(&entry->lastModified.dwHighDateTime))
        return false;
    if (entry->kind == JournalEntry::kDelete) {
        if (count != 0 || entry->index != 0) return false;
    } else if (entry->kind != JournalEntry::kWrite || count == 0) {
        return false;
    }
    entry->changes.resize(count);
    for (PropertyChange& change : entry->changes) {
        DWORD dataLength;
        if (!r.U32(&change.property.id) || !r.U32(&dataLength)) return false;
        change.remove = dataLength == kRemovedLength;
        if (change.remove) continue;
        if (!ValidValueLength(change.property.id, dataLength) ||
            !ReadValue(&r, dataLength, &change.property))
            return false;
    }
    size_t padding;
    const BYTE* rest = r.Rest(&padding);
    return padding < 8 && AllZero(rest, padding);
}

// Whether some 512-byte sector of the file holds nothing but zeros of the `size` bytes that
// start at `offset` in the file.
bool HasZeroSectorPart(const BYTE* bytes, DWORD offset, DWORD size) {
    for (DWORD from = 0; from < size;) {
        DWORD to = std::min(size, ((offset + from) / kSectorSize + 1) * kSectorSize - offset);
        if (AllZero(bytes + from, to - from)) return true;
        from = to;
    }
    return false;
}

// Replays the journal area onto the base image. A whole entry must carry the next sequence
// number and fit the records. A place that holds no whole entry ends the journal: all zeros is
// its clean end; an entry cut short by a power cut or a write that never returned is dropped;
// anything else is damage, and the file is refused.
//
// Torn or damaged: a disk writes each 512-byte sector whole or not at all (a disk of larger
// sectors writes whole groups of them), and the journal's room is zeros, flushed, before an
// entry goes in. A cut write leaves each sector of its entry either as it was, zeros where the
// entry goes, or whole; so a cut entry fails its check only because at least one of its sector
// parts is still all zeros. The writer never leaves an entry with a sector part of nothing but
// zeros (such a change rewrites the file instead). So an entry that fails its check with a
// non-zero byte in every sector part was written whole and changed afterwards: damage. A cut
// entry is also the last thing written: after the length it claims (or, when its first sector
// never reached the disk, the longest entry) only zeros follow, and no whole entry starts in it.
bool ReplayJournal(const BYTE* area, DatabaseImage* image, JournalState* journal) {
    DWORD offset = 0;
    DWORD sequence = journal->sequence;
    while (offset < journal->capacity) {
        const BYTE* at = area + offset;
        const DWORD room = journal->capacity - offset;  // a multiple of 8
        const DWORD length = LoadU32(at);
        const DWORD inFile = journal->start + offset;
        if (length == 0 && AllZero(at, room)) break;
        if (IsWholeEntry(at, room, journal->baseCrc)) {
            JournalEntry entry;
            if (LoadU32(at + 4) != sequence + 1 || !DecodeEntry(at, length, &entry) ||
                !ApplyJournalEntry(entry, image))
                return false;
            ++sequence;
            offset += length;
            continue;
        }
        if (length != 0) {
            if (!ValidEntryLength(length, room) || !HasZeroSectorPart(at, inFile, length))
                return false;
        } else {
            const DWORD firstPart = std::min(room, kSectorSize - inFile % kSectorSize);
            if (!AllZero(at, firstPart)) return false;
        }
        const DWORD span = length != 0 ? length : std::min(kMaxJournalEntry, room);
        if (!AllZero(at + span, room - span)) return false;
        for (DWORD inside = 8; inside < span; inside += 8)
            if (IsWholeEntry(at + inside, room - inside, journal->baseCrc)) return false;
        journal->torn = true;
        break;
    }
    journal->used = offset;
    journal->sequence = sequence;
    return true;
}

}  // namespace

int FixedValueSize(WORD type) {
    switch (type) {
    case CEVT_I2:
    case CEVT_UI2:
        return 2;
    case CEVT_I4:
    case CEVT_UI4:
    case CEVT_BOOL:
        return 4;
    case CEVT_R8:
    case CEVT_FILETIME:
        return 8;
    case CEVT_LPWSTR:
    case CEVT_BLOB:
        return 0;
    default:
        return -1;
    }
}

bool ApplyPropertyChanges(const std::vector<PropertyChange>& changes, StoredRecord* record) {
    std::vector<StoredProperty>& properties = record->properties;
    for (const PropertyChange& change : changes) {
        auto existing =
            std::find_if(properties.begin(), properties.end(),
                         [&](const StoredProperty& p) { return p.id == change.property.id; });
        if (change.remove) {
            if (existing != properties.end()) properties.erase(existing);
            continue;
        }
        if (!ValidValueLength(change.property.id, static_cast<DWORD>(change.property.data.size())))
            return false;
        if (existing != properties.end())
            *existing = change.property;
        else
            properties.push_back(change.property);
    }
    return properties.size() <= 0xFFFF;
}

bool ApplyJournalEntry(const JournalEntry& entry, DatabaseImage* image) {
    std::vector<StoredRecord>& records = image->records;
    auto found = std::find_if(records.begin(), records.end(),
                              [&](const StoredRecord& r) { return r.oid == entry.oid; });
    if (entry.kind == JournalEntry::kDelete) {
        if (found == records.end()) return false;
        records.erase(found);
    } else {
        StoredRecord record;
        if (found != records.end()) {
            record = std::move(*found);
            records.erase(found);
        } else if (entry.oid != 0 && entry.oid == image->nextRecordOid &&
                   entry.oid < kFirstDatabaseOid && records.size() < 0xFFFF) {
            record.oid = image->nextRecordOid++;
        } else {
            return false;
        }
        if (!ApplyPropertyChanges(entry.changes, &record) || entry.index > records.size())
            return false;
        records.insert(records.begin() + entry.index, std::move(record));
    }
    image->lastModified = entry.lastModified;
    return true;
}

std::vector<BYTE> SerializeDatabase(const DatabaseImage& image, DWORD sequence, DWORD journalSize,
                                    JournalState* journal) {
    std::vector<BYTE> out;
    out.reserve(256 + image.records.size() * 256 + journalSize);
    Writer w(&out);
    w.Bytes(kMagic, sizeof kMagic);
    w.U32(kVersion);
    w.U32(0);  // base length, set below
    w.U32(journalSize);
    w.U32(sequence);
    WriteBody(&w, image);
    DWORD baseLength = static_cast<DWORD>(out.size() + 4);
    memcpy(&out[sizeof kMagic + 4], &baseLength, 4);
    DWORD baseCrc = Crc32(out.data(), out.size());
    w.U32(baseCrc);
    out.resize(RoundUp8(baseLength) + journalSize, 0);

    JournalState state;
    state.start = RoundUp8(baseLength);
    state.capacity = journalSize;
    state.sequence = sequence;
    state.baseCrc = baseCrc;
    state.fileSize = static_cast<DWORD>(out.size());
    *journal = state;
    return out;
}

std::vector<BYTE> EncodeJournalEntry(const JournalEntry& entry, const JournalState& journal) {
    std::vector<BYTE> out;
    Writer w(&out);
    w.U32(0);  // length, set below
    w.U32(journal.sequence + 1);
    w.U32(0);  // CRC, set below
    w.U16(entry.kind);
    w.U16(static_cast<WORD>(entry.changes.size()));
    w.U32(entry.oid);
    w.U32(entry.index);
    w.U32(entry.lastModified.dwLowDateTime);
    w.U32(entry.lastModified.dwHighDateTime);
    for (const PropertyChange& change : entry.changes) {
        w.U32(change.property.id);
        w.U32(change.remove ? kRemovedLength : static_cast<DWORD>(change.property.data.size()));
        if (!change.remove) w.Bytes(change.property.data.data(), change.property.data.size());
    }
    out.resize(RoundUp8(static_cast<DWORD>(out.size())), 0);
    DWORD length = static_cast<DWORD>(out.size());
    memcpy(&out[0], &length, 4);
    DWORD crc = EntryCrc(out.data(), length, journal.baseCrc);
    memcpy(&out[8], &crc, 4);
    return out;
}

bool ParseDatabase(const BYTE* bytes, size_t size, DatabaseImage* image, JournalState* journal) {
    if (size < sizeof kMagic + 12 || size > kMaxFileSize) return false;
    Reader r(bytes, size);
    char magic[sizeof kMagic];
    DWORD version, length;
    if (!r.Bytes(magic, sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0) return false;
    if (!r.U32(&version) || !r.U32(&length)) return false;

    JournalState state;
    state.fileSize = static_cast<DWORD>(size);
    if (version == kVersionWithoutJournal) {
        if (length != size) return false;
        state.start = state.fileSize;
    } else if (version == kVersion) {
        if (!r.U32(&state.capacity) || !r.U32(&state.sequence)) return false;
        if (length < sizeof kMagic + 20 || length > size) return false;
        if (state.capacity > kMaxJournalSize || state.capacity % 8 != 0) return false;
        state.start = RoundUp8(length);
        if (static_cast<size_t>(state.start) + state.capacity != size) return false;
        if (!AllZero(bytes + length, state.start - length)) return false;
    } else {
        return false;
    }

    state.baseCrc = LoadU32(bytes + length - 4);
    if (Crc32(bytes, length - 4) != state.baseCrc) return false;
    const size_t headerSize = version == kVersion ? sizeof kMagic + 16 : sizeof kMagic + 8;
    Reader body(bytes + headerSize, length - 4 - headerSize);
    DatabaseImage result;
    if (!ParseBody(&body, &result)) return false;
    if (!ReplayJournal(bytes + state.start, &result, &state)) return false;
    *image = std::move(result);
    *journal = state;
    return true;
}

bool EntryMarksEverySector(const std::vector<BYTE>& entry, DWORD offset) {
    return !HasZeroSectorPart(entry.data(), offset, static_cast<DWORD>(entry.size()));
}

DWORD LoadDatabaseFile(const std::wstring& path, DatabaseImage* image, JournalState* journal) {
    StoreDisk& disk = CurrentStoreDisk();
    DWORD attributes = disk.Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return IsNotFound(error) ? ERROR_FILE_NOT_FOUND : error;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;

    HANDLE file = disk.Open(path, StoreDisk::kRead);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return IsNotFound(error) ? ERROR_FILE_NOT_FOUND : error;
    }
    DWORD error = 0;
    ULONGLONG size = 0;
    std::vector<BYTE> bytes;
    if (!disk.Size(file, &size)) {
        error = GetLastError();
    } else if (size > kMaxFileSize) {
        error = ERROR_FILE_CORRUPT;
    } else {
        bytes.resize(static_cast<size_t>(size));
        if (!bytes.empty() && !disk.ReadAt(file, 0, bytes.data(), static_cast<DWORD>(size)))
            error = GetLastError() == ERROR_HANDLE_EOF ? ERROR_FILE_CORRUPT : GetLastError();
    }
    const ULONGLONG identity = error == 0 ? disk.Identity(file) : 0;
    disk.Close(file);
    if (error != 0) return error;
    if (!ParseDatabase(bytes.data(), bytes.size(), image, journal)) return ERROR_FILE_CORRUPT;
    journal->fileId = identity;
    return 0;
}

DWORD SaveDatabaseFile(const std::wstring& path, const std::vector<BYTE>& bytes, bool replace) {
    StoreDisk& disk = CurrentStoreDisk();
    const std::wstring temp = path + L".new";
    HANDLE file = disk.Open(temp, StoreDisk::kCreate);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = 0;
    if (!disk.WriteAt(file, 0, bytes.data(), static_cast<DWORD>(bytes.size())) || !disk.Flush(file))
        error = GetLastError();
    if (!disk.Close(file) && error == 0) error = GetLastError();
    if (error == 0 && !disk.Move(temp, path, replace)) error = GetLastError();
    if (error != 0) {
        disk.Delete(temp);
        return error;
    }
    // The move reaches the disk with the folder's entries; until then a power cut can undo it.
    return disk.FlushFolder(FolderOfPath(path)) ? 0 : GetLastError();
}

DWORD AppendJournalEntry(HANDLE file, const JournalState& journal, const std::vector<BYTE>& entry) {
    StoreDisk& disk = CurrentStoreDisk();
    const DWORD offset = journal.start + journal.used;
    const DWORD size = static_cast<DWORD>(entry.size());
    // The room must still be as it was written: zeros. Anything else was put there by another
    // writer or by damage, which an entry must not cover.
    std::vector<BYTE> room(size);
    if (!disk.ReadAt(file, offset, room.data(), size)) return GetLastError();
    if (!AllZero(room.data(), size)) return ERROR_FILE_CORRUPT;
    if (!disk.WriteAt(file, offset, entry.data(), size) || !disk.Flush(file)) return GetLastError();
    return 0;
}
