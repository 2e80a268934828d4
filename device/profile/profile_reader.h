// Reader of INI-style profile files of 8-bit text (the skin description files).
// Every call opens the file, scans it from its start and closes it again; nothing is cached.
#pragma once

#include <windows.h>

#include <cstddef>

// A profile held in memory: the same lookup rules, without a file.
struct ProfileBytes {
    const char* data;
    size_t size;
};

// Copies the value of key in section (or the default) into out, which holds length bytes with the
// terminator; returns the number of bytes placed, without the terminator.
DWORD ReadProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD length,
                        LPCWSTR path);
DWORD ReadProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD length,
                        const ProfileBytes& bytes);

// As ReadProfileString, converted from the ANSI code page into out of length UTF-16 units with
// the terminator; returns the byte count of the underlying ReadProfileString.
DWORD ReadProfileStringWide(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPWSTR out,
                            DWORD length, LPCWSTR path);
DWORD ReadProfileStringWide(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPWSTR out,
                            DWORD length, const ProfileBytes& bytes);

// The value as a signed decimal integer; the default when the key is missing, 0 when its value
// has no leading number. Digit strings beyond the 32-bit range saturate.
int ReadProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCWSTR path);
int ReadProfileInt(LPCSTR section, LPCSTR key, int defaultValue, const ProfileBytes& bytes);

// Observer of every file lookup (one open of a profile file), for tests and measurements.
using ProfileOpenObserver = void (*)(void* context, LPCWSTR path, LPCSTR section, LPCSTR key);
void SetProfileOpenObserver(ProfileOpenObserver observer, void* context);

// Number of profile files opened (or tried) by this process so far.
unsigned long ProfileOpenCount();
