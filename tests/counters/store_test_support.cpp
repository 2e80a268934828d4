/*
 * Helpers for the store tests. MakeTestFolder gives each test an emptied folder under the
 * temporary folder, and RemoveFolder deletes such a folder depth first. The byte reader and writer
 * let a test inspect or damage the counter store's file, whose path comes from CounterStoreFile,
 * even while the store holds that file open. StoreWriteBlock keeps the store from writing until it
 * is released. DumpRecords turns every record behind a database handle into one text line of hex
 * bytes, so two store states can be compared as strings.
 */
#include "store_test_support.h"

#include <cstdio>

#include "pocketpc/object_store.h"
#include "pocketpc/object_store_file.h"

// Example: tag "history-dialog" in process 1234 gives "<temp>tallomat-history-dialog-1234\". The
// trailing backslash lets callers such as CounterStoreFile append a file name directly.
std::wstring MakeTestFolder(const std::wstring& tag) {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"tallomat-" + tag + L"-" +
                          std::to_wstring(GetCurrentProcessId()) + L"\\";
    // A folder left by an earlier run with the same tag and process id is removed first, so each
    // test starts empty.
    RemoveFolder(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void RemoveFolder(const std::wstring& folder) {
    std::wstring base = folder;
    // A missing trailing backslash is added so that the search pattern and the names joined below
    // form full paths.
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            // Subfolders are emptied by recursion first, because RemoveDirectoryW only removes an
            // empty folder.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(base + name);
            else
                DeleteFileW((base + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(base.c_str());
}

bool ReadFileBytes(const std::wstring& path, std::vector<BYTE>* bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Only the low 32 bits of the size are used. An empty file skips ReadFile and counts as read.
    bytes->resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    bool ok = bytes->empty() ||
              (ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) &&
               got == bytes->size());
    CloseHandle(file);
    return ok;
}

bool WriteFileBytes(const std::wstring& path, const std::vector<BYTE>& bytes) {
    // Shared, so that a file the store keeps open for writing can be damaged as well.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    CloseHandle(file);
    return ok;
}

std::wstring CounterStoreFile(const std::wstring& folder) { return folder + L"Tallomat.cedb"; }

StoreWriteBlock::StoreWriteBlock(const std::wstring& folder) : file(CounterStoreFile(folder)) {
    held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    // taken is true only when this call created the folder, so Release never removes a folder it
    // did not make.
    taken = CreateDirectoryW((file + L".new").c_str(), nullptr) != FALSE;
}

void StoreWriteBlock::Release() {
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Both fields are reset, so after an explicit Release the destructor's call does nothing.
    held = INVALID_HANDLE_VALUE;
    if (taken) RemoveDirectoryW((file + L".new").c_str());
    taken = false;
}

std::string Hex(const BYTE* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // The high nibble comes first, so byte 0xA7 becomes "a7".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string DumpRecords(HANDLE db) {
    std::string all;
    for (DWORD i = 0;; ++i) {
        DWORD index;
        // Each pass seeks from the beginning to the i-th record. A zero object id means there is
        // no such record, which ends the dump.
        CEOID oid = CeSeekDatabase(db, CEDB_SEEK_BEGINNING, i, &index);
        if (!oid) break;
        all += "#" + std::to_string(oid);
        WORD count = 0;
        LPBYTE buffer = nullptr;
        DWORD size = 0;
        // With CEDB_ALLOWREALLOC the call allocates the buffer, which LocalFree releases below. A
        // failed read leaves only the record's id on its line.
        if (!CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size)) count = 0;
        const CEPROPVAL* props = reinterpret_cast<const CEPROPVAL*>(buffer);
        for (WORD k = 0; k < count; ++k) {
            const CEPROPVAL& prop = props[k];
            char id[16];
            // Each property is written as a space, its id as eight hex digits, "=", and then its
            // value's bytes.
            snprintf(id, sizeof id, " %08lx=", prop.propid);
            all += id;
            const WORD type = TypeFromPropID(prop.propid);
            if (type == CEVT_LPWSTR)
                all += Hex(reinterpret_cast<const BYTE*>(prop.val.lpwstr),
                           wcslen(prop.val.lpwstr) * sizeof(WCHAR));
            else if (type == CEVT_BLOB)
                all += Hex(prop.val.blob.lpb, prop.val.blob.dwCount);
            else if (FixedValueSize(type) > 0)
                all += Hex(reinterpret_cast<const BYTE*>(&prop.val), FixedValueSize(type));
        }
        LocalFree(buffer);
        all += "\n";
    }
    return all;
}
