// Folders and files for the store tests: each test works in a fresh folder of its own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Makes an empty folder under the temporary folder, named after `tag` and this process.
std::wstring MakeTestFolder(const std::wstring& tag);
void RemoveFolder(const std::wstring& folder);

bool ReadFileBytes(const std::wstring& path, std::vector<BYTE>* bytes);
// Replaces the file's contents, also while the store has it open.
bool WriteFileBytes(const std::wstring& path, const std::vector<BYTE>& bytes);

// The bytes as lower-case hexadecimal digits.
std::string Hex(const BYTE* bytes, size_t count);
// Every record through the handle, in the order the store returns them, each with all its
// properties and their exact bytes: two dumps are equal only where the records are.
std::string DumpRecords(HANDLE db);

// Path of the counter database's file in a store folder.
std::wstring CounterStoreFile(const std::wstring& folder);

// Makes every write of the counter store in a folder fail until it is released, whatever
// handle the store keeps on its file: the file is held open without delete sharing, so that it
// cannot be replaced, and its "<file>.new" is taken by a folder, so that no new file can be
// written beside it. The store must write each change as a whole file for this to hold
// (SetObjectStoreJournalSize(0) before its file is made).
class StoreWriteBlock {
public:
    explicit StoreWriteBlock(const std::wstring& folder);
    ~StoreWriteBlock() { Release(); }
    StoreWriteBlock(const StoreWriteBlock&) = delete;
    StoreWriteBlock& operator=(const StoreWriteBlock&) = delete;

    bool Holds() const { return held != INVALID_HANDLE_VALUE && taken; }
    void Release();

private:
    std::wstring file;
    HANDLE held = INVALID_HANDLE_VALUE;
    bool taken = false;
};
