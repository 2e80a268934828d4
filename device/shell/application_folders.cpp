// Folder and skin-file settings of the application object.
#include "shell/application.h"

#include <strsafe.h>

namespace {

constexpr int kMaxPathChars = MAX_PATH - 1;

// Reads a string setting into buffer (MAX_PATH characters). A value that cannot be read gives
// fallback; a stored value longer than a path is refused: false with an empty buffer.
bool ReadPathSetting(Application& application, LPCWSTR name, LPCWSTR fallback, LPWSTR buffer) {
    DWORD type = 0;
    DWORD size = MAX_PATH * sizeof(WCHAR);
    LONG result = application.ReadValue(name, &type, buffer, &size);
    DWORD chars = size / sizeof(WCHAR);
    // All MAX_PATH characters in use fit only when the last of them is a stored terminator.
    if (result == ERROR_MORE_DATA ||
        (result == ERROR_SUCCESS && chars >= MAX_PATH && buffer[kMaxPathChars] != L'\0')) {
        buffer[0] = L'\0';
        return false;
    }
    if (result != ERROR_SUCCESS) {
        StringCchCopyW(buffer, MAX_PATH, fallback);
        return true;
    }
    // The value ends where the registry's byte count ends; no terminator needs to be stored.
    if (chars > kMaxPathChars) chars = kMaxPathChars;
    buffer[chars] = L'\0';
    return true;
}

// install path + folder name + "\", refused when it would not fit in a path.
bool ComposeFolder(Application& application, LPCWSTR name, LPCWSTR fallback, LPWSTR buffer) {
    WCHAR folderName[MAX_PATH];
    if (!application.GetInstallPath(buffer) ||
        !ReadPathSetting(application, name, fallback, folderName) ||
        FAILED(StringCchCatW(buffer, MAX_PATH, folderName)) ||
        FAILED(StringCchCatW(buffer, MAX_PATH, L"\\"))) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}

}  // namespace

bool Application::GetInstallPath(LPWSTR buffer) {
    return ReadPathSetting(*this, L"Path", L"\\Program Files\\Tallomat\\", buffer);
}

bool Application::GetSkinsDir(LPWSTR buffer) {
    return ReadPathSetting(*this, L"SkinsDir", L"Skins", buffer);
}

bool Application::GetImagesDir(LPWSTR buffer) {
    return ReadPathSetting(*this, L"ImagesDir", L"Images", buffer);
}

bool Application::GetSoundsDir(LPWSTR buffer) {
    return ReadPathSetting(*this, L"SoundsDir", L"Sounds", buffer);
}

bool Application::GetSkinFile(LPWSTR buffer) {
    return ReadPathSetting(*this, L"SkinFile", L"water.ini", buffer);
}

void Application::SetSkinFile(LPCWSTR name) {
    size_t chars;
    // A name that could not be read back as a setting is not stored.
    if (name == nullptr || FAILED(StringCchLengthW(name, MAX_PATH, &chars))) return;
    WriteValue(L"SkinFile", REG_SZ, name, static_cast<DWORD>(chars * sizeof(WCHAR)));
}

bool Application::GetImagesFolder(LPWSTR buffer) {
    return ComposeFolder(*this, L"ImagesDir", L"Images", buffer);
}

bool Application::GetSoundsFolder(LPWSTR buffer) {
    return ComposeFolder(*this, L"SoundsDir", L"Sounds", buffer);
}
