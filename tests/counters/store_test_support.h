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

// Path of the counter database's file in a store folder.
std::wstring CounterStoreFile(const std::wstring& folder);
