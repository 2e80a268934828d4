// The seven functions of ActiveSync's service-settings library CEUTIL that the installer uses,
// in their 8-bit forms. Every one gives 0 for success.
#pragma once

#include <windows.h>

using CeSvcHandle = HANDLE;

using CeSvcOpenFunction = HRESULT(WINAPI*)(UINT root, LPSTR path, BOOL create, CeSvcHandle* handle);
using CeSvcOpenExFunction = HRESULT(WINAPI*)(CeSvcHandle parent, LPSTR path, BOOL create,
                                             CeSvcHandle* handle);
using CeSvcCloseFunction = HRESULT(WINAPI*)(CeSvcHandle handle);
using CeSvcGetStringFunction = HRESULT(WINAPI*)(CeSvcHandle handle, LPCSTR name, LPSTR value,
                                                DWORD size);
using CeSvcSetStringFunction = HRESULT(WINAPI*)(CeSvcHandle handle, LPCSTR name, LPCSTR value);
using CeSvcSetDwordFunction = HRESULT(WINAPI*)(CeSvcHandle handle, LPCSTR name, DWORD value);
// Beyond the seven: reading a number and deleting a value, used to put settings back.
using CeSvcGetDwordFunction = HRESULT(WINAPI*)(CeSvcHandle handle, LPCSTR name, DWORD* value);
using CeSvcDeleteValueFunction = HRESULT(WINAPI*)(CeSvcHandle handle, LPCSTR name);
// Gives the profile number of the partnership at index; the enumeration handle is kept between
// the calls of one enumeration (null before the first).
using CeSvcEnumProfilesFunction = HRESULT(WINAPI*)(CeSvcHandle* enumeration, DWORD index,
                                                   DWORD* profile);

// The service root of the synchronisation objects common to all partnerships.
constexpr UINT kSyncObjectsRoot = 9;
// The service root of one partnership, opened with its profile number in place of the path.
constexpr UINT kPartnershipRoot = 3;
// A profile number that names no partnership.
constexpr DWORD kNoProfile = 0xFFFFFFFF;
