// Temporary folders and files for tests that read from disk.
#pragma once

#include <windows.h>

#include <string>

// A folder of its own under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    // The name joins the process id with a serial number, so folders from other processes or other
    // TempFolder objects do not collide. The trailing backslash lets file names be appended
    // directly.
    explicit TempFolder(const wchar_t* tag) {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static unsigned serial = 0;
        path = std::wstring(base) + L"tallomat-" + tag + L"-" +
               std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) + L"\\";
        CreateDirectoryW(path.c_str(), nullptr);
    }
    // Removing the folder also deletes every file and subfolder written into it.
    ~TempFolder() { RemoveTree(path); }
    // A copy would remove the same tree a second time, so copying is disabled.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes bytes to name inside the folder; returns the file's path.
    std::wstring Write(const std::wstring& name, const std::string& bytes) const {
        std::wstring file = path + name;
        HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            // For empty contents the write is skipped, and CREATE_ALWAYS leaves a zero-length
            // file, truncating any earlier one.
            if (!bytes.empty())
                WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                          nullptr);
            CloseHandle(handle);
        }
        // The path is returned even when the file could not be created, so a later read finds no
        // file.
        return file;
    }

    std::wstring path;

private:
    // The folder path must end in a backslash. Subfolders are emptied recursively first, because
    // RemoveDirectoryW removes only empty folders.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                // Skipping "." and ".." keeps the recursion from entering the folder itself or its
                // parent.
                if (name == L"." || name == L"..") continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(folder + name + L"\\");
                else
                    DeleteFileW((folder + name).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
};
