// File format of a database (all numbers little-endian):
//   "CEDBFILE", version, file length, database oid, type, flags, next record oid,
//   last modified (64 bits), name length + UTF-16 name, sort count + (propid, flags) pairs,
//   record count, records, CRC-32 of everything before it.
//   A record: oid, property count (16 bits), then per property: propid, data length, data.
#include "pocketpc/object_store_file.h"

#include <cstring>
#include <set>

namespace {

const char kMagic[8] = {'C', 'E', 'D', 'B', 'F', 'I', 'L', 'E'};
const DWORD kVersion = 1;
const DWORD kMaxFileSize = 32 * 1024 * 1024;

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

DWORD Crc32(const BYTE* bytes, size_t size) {
    static const Crc32Table table;
    DWORD c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table.entries[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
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

private:
    const BYTE* p_;
    size_t left_;
};

bool IsNotFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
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

std::vector<BYTE> SerializeDatabase(const DatabaseImage& image) {
    std::vector<BYTE> out;
    out.reserve(256 + image.records.size() * 256);
    Writer w(&out);
    w.Bytes(kMagic, sizeof kMagic);
    w.U32(kVersion);
    w.U32(0);  // file length, set below
    w.U32(image.oid);
    w.U32(image.type);
    w.U32(image.flags);
    w.U32(image.nextRecordOid);
    w.U32(image.lastModified.dwLowDateTime);
    w.U32(image.lastModified.dwHighDateTime);
    w.U16(static_cast<WORD>(image.name.size()));
    w.Bytes(image.name.data(), image.name.size() * sizeof(WCHAR));
    w.U16(static_cast<WORD>(image.sortOrders.size()));
    for (const SORTORDERSPEC& s : image.sortOrders) {
        w.U32(s.propid);
        w.U32(s.dwFlags);
    }
    w.U32(static_cast<DWORD>(image.records.size()));
    for (const StoredRecord& r : image.records) {
        w.U32(r.oid);
        w.U16(static_cast<WORD>(r.properties.size()));
        for (const StoredProperty& p : r.properties) {
            w.U32(p.id);
            w.U32(static_cast<DWORD>(p.data.size()));
            w.Bytes(p.data.data(), p.data.size());
        }
    }
    DWORD length = static_cast<DWORD>(out.size() + 4);
    memcpy(&out[sizeof kMagic + 4], &length, 4);
    w.U32(Crc32(out.data(), out.size()));
    return out;
}

bool ParseDatabase(const BYTE* bytes, size_t size, DatabaseImage* image) {
    if (size < sizeof kMagic + 12 || size > kMaxFileSize) return false;
    DWORD storedCrc;
    memcpy(&storedCrc, bytes + size - 4, 4);
    if (Crc32(bytes, size - 4) != storedCrc) return false;

    Reader r(bytes, size - 4);
    char magic[sizeof kMagic];
    DWORD version, length;
    if (!r.Bytes(magic, sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0) return false;
    if (!r.U32(&version) || version != kVersion) return false;
    if (!r.U32(&length) || length != size) return false;

    DatabaseImage result;
    WORD nameLength, sortCount;
    if (!r.U32(&result.oid) || !r.U32(&result.type) || !r.U32(&result.flags) ||
        !r.U32(&result.nextRecordOid) || !r.U32(&result.lastModified.dwLowDateTime) ||
        !r.U32(&result.lastModified.dwHighDateTime) || !r.U16(&nameLength))
        return false;
    if (result.oid == 0 || nameLength == 0 || nameLength >= CEDB_MAXDBASENAMELEN) return false;
    result.name.resize(nameLength);
    if (!r.Bytes(&result.name[0], nameLength * sizeof(WCHAR))) return false;
    if (!r.U16(&sortCount) || sortCount > CEDB_MAXSORTORDER) return false;
    result.sortOrders.resize(sortCount);
    for (SORTORDERSPEC& s : result.sortOrders) {
        if (!r.U32(&s.propid) || !r.U32(&s.dwFlags)) return false;
        if (FixedValueSize(TypeFromPropID(s.propid)) < 0) return false;
    }

    DWORD recordCount;
    if (!r.U32(&recordCount) || recordCount > 0xFFFF) return false;
    result.records.resize(recordCount);
    std::set<CEOID> oids;
    for (StoredRecord& record : result.records) {
        WORD propertyCount;
        if (!r.U32(&record.oid) || !r.U16(&propertyCount)) return false;
        if (record.oid == 0 || record.oid >= result.nextRecordOid) return false;
        if (!oids.insert(record.oid).second) return false;
        record.properties.resize(propertyCount);
        for (StoredProperty& p : record.properties) {
            DWORD dataLength;
            if (!r.U32(&p.id) || !r.U32(&dataLength)) return false;
            int fixed = FixedValueSize(TypeFromPropID(p.id));
            if (fixed < 0 || (fixed > 0 && dataLength != static_cast<DWORD>(fixed))) return false;
            if (dataLength > CEDB_MAXPROPDATASIZE) return false;
            if (TypeFromPropID(p.id) == CEVT_LPWSTR && dataLength % sizeof(WCHAR) != 0)
                return false;
            p.data.resize(dataLength);
            if (dataLength > 0 && !r.Bytes(p.data.data(), dataLength)) return false;
        }
    }
    if (!r.Done()) return false;
    *image = std::move(result);
    return true;
}

DWORD LoadDatabaseFile(const std::wstring& path, DatabaseImage* image, DWORD* fileSize) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return IsNotFound(error) ? ERROR_FILE_NOT_FOUND : error;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;

    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return IsNotFound(error) ? ERROR_FILE_NOT_FOUND : error;
    }
    DWORD error = 0;
    LARGE_INTEGER size;
    std::vector<BYTE> bytes;
    if (!GetFileSizeEx(file, &size)) {
        error = GetLastError();
    } else if (size.QuadPart > kMaxFileSize) {
        error = ERROR_FILE_CORRUPT;
    } else {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD done = 0;
        while (error == 0 && done < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                          nullptr))
                error = GetLastError();
            else if (got == 0)
                error = ERROR_FILE_CORRUPT;  // shorter than it was a moment ago
            done += got;
        }
    }
    CloseHandle(file);
    if (error != 0) return error;
    if (!ParseDatabase(bytes.data(), bytes.size(), image)) return ERROR_FILE_CORRUPT;
    if (fileSize) *fileSize = static_cast<DWORD>(bytes.size());
    return 0;
}

DWORD SaveDatabaseFile(const std::wstring& path, const std::vector<BYTE>& bytes, bool replace) {
    const std::wstring temp = path + L".new";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = 0;
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        error = GetLastError();
    else if (written != bytes.size())
        error = ERROR_DISK_FULL;
    else if (!FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    if (error == 0) {
        DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!MoveFileExW(temp.c_str(), path.c_str(), flags)) error = GetLastError();
    }
    if (error != 0) DeleteFileW(temp.c_str());
    return error;
}
