// CEUTIL.dll stand-in: ActiveSync's service-settings functions over a registry key of its own.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ceutil_interface.h"
#include "ceutil_store.h"

namespace {

constexpr HRESULT kFailed = E_FAIL;

// Opens or creates the path one key at a time: Wine refuses a path of more than 255 characters
// in one call, though every key in it is shorter.
HRESULT OpenKey(HKEY parent, const char* path, BOOL create, CeSvcHandle* handle) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, nullptr, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return kFailed;
    for (const char* part = path; *part;) {
        const char* end = strchr(part, '\\');
        std::string name(part, end ? end - part : strlen(part));
        part = end ? end + 1 : part + name.size();
        if (name.empty()) continue;
        HKEY child = nullptr;
        LONG result = create ? RegCreateKeyExA(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &child, nullptr)
                             : RegOpenKeyExA(key, name.c_str(), 0, KEY_ALL_ACCESS, &child);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) return kFailed;
        key = child;
    }
    *handle = key;
    return S_OK;
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI
    CeSvcOpen(UINT root, LPSTR path, BOOL create, CeSvcHandle* handle) {
    char keyPath[512];
    if (root == kPartnershipRoot) {
        // The partnership root takes a profile number in place of the path.
        snprintf(keyPath, sizeof(keyPath), "%s\\Root%u\\%08lX", kCeUtilStoreKey, root,
                 static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(path)));
    } else {
        snprintf(keyPath, sizeof(keyPath), "%s\\Root%u\\%s", kCeUtilStoreKey, root, path);
    }
    return OpenKey(HKEY_CURRENT_USER, keyPath, create, handle);
}

__declspec(dllexport) HRESULT WINAPI
    CeSvcOpenEx(CeSvcHandle parent, LPSTR path, BOOL create, CeSvcHandle* handle) {
    return OpenKey(static_cast<HKEY>(parent), path, create, handle);
}

__declspec(dllexport) HRESULT WINAPI CeSvcClose(CeSvcHandle handle) {
    return RegCloseKey(static_cast<HKEY>(handle)) == ERROR_SUCCESS ? S_OK : kFailed;
}

__declspec(dllexport) HRESULT WINAPI
    CeSvcGetString(CeSvcHandle handle, LPCSTR name, LPSTR value, DWORD size) {
    DWORD type = 0;
    if (RegQueryValueExA(static_cast<HKEY>(handle), name, nullptr, &type,
                         reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return kFailed;
    }
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI CeSvcSetString(CeSvcHandle handle, LPCSTR name, LPCSTR value) {
    return RegSetValueExA(static_cast<HKEY>(handle), name, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(lstrlenA(value) + 1)) == ERROR_SUCCESS
               ? S_OK
               : kFailed;
}

__declspec(dllexport) HRESULT WINAPI CeSvcSetDword(CeSvcHandle handle, LPCSTR name, DWORD value) {
    return RegSetValueExA(static_cast<HKEY>(handle), name, 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS
               ? S_OK
               : kFailed;
}

__declspec(dllexport) HRESULT WINAPI CeSvcGetDword(CeSvcHandle handle, LPCSTR name, DWORD* value) {
    DWORD type = 0;
    DWORD size = sizeof(*value);
    if (RegQueryValueExA(static_cast<HKEY>(handle), name, nullptr, &type,
                         reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return kFailed;
    }
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI CeSvcDeleteVal(CeSvcHandle handle, LPCSTR name) {
    return RegDeleteValueA(static_cast<HKEY>(handle), name) == ERROR_SUCCESS ? S_OK : kFailed;
}

// Built a second time without this function, as a CEUTIL that lacks one of the seven.
#ifndef TALLOMAT_CEUTIL_WITHOUT_ENUM_PROFILES
// The enumeration handle is the partnership list's key, opened by the first call and closed
// when the enumeration runs out.
__declspec(dllexport) HRESULT WINAPI
    CeSvcEnumProfiles(CeSvcHandle* enumeration, DWORD index, DWORD* profile) {
    if (!*enumeration &&
        OpenKey(HKEY_CURRENT_USER, kCeUtilPartnershipsKey, FALSE, enumeration) != S_OK) {
        return kFailed;
    }
    char name[16];
    snprintf(name, sizeof(name), "%lu", static_cast<unsigned long>(index));
    DWORD size = sizeof(*profile);
    if (RegQueryValueExA(static_cast<HKEY>(*enumeration), name, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(profile), &size) != ERROR_SUCCESS) {
        RegCloseKey(static_cast<HKEY>(*enumeration));
        *enumeration = nullptr;
        return kFailed;
    }
    return S_OK;
}

#endif

}  // extern "C"
