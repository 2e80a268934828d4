// Folder and skin-file settings of the application object.
#include "shell/application.h"

#include <strsafe.h>

namespace {

constexpr int kMaxPathChars = MAX_PATH - 1;

// Reads a string setting into buffer (MAX_PATH characters). A value that cannot be read, and
// one too long for a path, gives fallback.
void ReadPathSetting(Application& application, LPCWSTR name, LPCWSTR fallback, LPWSTR buffer) {
    DWORD type = 0;
    DWORD size = MAX_PATH * sizeof(WCHAR);
    LONG result = application.ReadValue(name, &type, buffer, &size);
    DWORD chars = size / sizeof(WCHAR);
    // All MAX_PATH characters in use fit only when the last of them is a stored terminator.
    if (result != ERROR_SUCCESS || (chars >= MAX_PATH && buffer[kMaxPathChars] != L'\0')) {
        StringCchCopyW(buffer, MAX_PATH, fallback);
        return;
    }
    // The value ends where the registry's byte count ends; no terminator needs to be stored.
    if (chars > kMaxPathChars) chars = kMaxPathChars;
    buffer[chars] = L'\0';
}

// install path + folder name + "\", refused when it would not fit in a path.
bool ComposeFolder(Application& application, LPCWSTR name, LPCWSTR fallback, LPWSTR buffer) {
    WCHAR folderName[MAX_PATH];
    ReadPathSetting(application, name, fallback, folderName);
    application.GetInstallPath(buffer);
    if (FAILED(StringCchCatW(buffer, MAX_PATH, folderName)) ||
        FAILED(StringCchCatW(buffer, MAX_PATH, L"\\"))) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}

}  // namespace

void Application::GetInstallPath(LPWSTR buffer) {
    ReadPathSetting(*this, L"Path", L"\\Program Files\\Tallomat\\", buffer);
}

void Application::GetSkinsDir(LPWSTR buffer) {
    ReadPathSetting(*this, L"SkinsDir", L"Skins", buffer);
}

void Application::GetImagesDir(LPWSTR buffer) {
    ReadPathSetting(*this, L"ImagesDir", L"Images", buffer);
}

void Application::GetSoundsDir(LPWSTR buffer) {
    ReadPathSetting(*this, L"SoundsDir", L"Sounds", buffer);
}

void Application::GetSkinFile(LPWSTR buffer) {
    ReadPathSetting(*this, L"SkinFile", L"water.ini", buffer);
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
