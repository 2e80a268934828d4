// For the programs that make the README's pictures: the shipped media and an empty counter
// store, letting windows paint, and the whole screen as a .bmp file.
#pragma once

#include <windows.h>

#include <string>

#include "counters/counter_store.h"
#include "shell/application.h"

// The install path at the media folder, and the counter store in a temporary folder of the
// given name, emptied of every counter.
inline void UseMediaAndEmptyStore(Application& application, const std::wstring& media,
                                  const std::wstring& storeName) {
    application.WriteValue(L"Path", REG_SZ, media.c_str(),
                           static_cast<DWORD>((media.size() + 1) * sizeof(wchar_t)));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring store = std::wstring(temp) + storeName + L"\\";
    CreateDirectoryW(store.c_str(), nullptr);
    DeleteFileW((store + L"Tallomat.cedb").c_str());
    SetObjectStoreFolder(store.c_str());
    OpenCounterStore(nullptr);
    CounterRecord sample;
    CEOID sampleId;
    if (ReadCounterAt(0, &sample, &sampleId) == 0) DeleteCounter(sampleId);
}

// Handles whatever is queued for about 200 ms, so that windows have painted.
inline void PumpForPaint() {
    MSG message;
    for (int round = 0; round < 20; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The whole screen as a 24-bit .bmp file.
inline bool CaptureScreen(const std::wstring& path) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER info = {sizeof info, width, height, 1, 24, BI_RGB};
    DWORD stride = (width * 3 + 3) & ~3;
    std::string pixels(stride * height, '\0');
    GetDIBits(memory, bitmap, 0, height, &pixels[0], reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof file + sizeof info + pixels.size()),
                             0, 0, sizeof file + sizeof info};
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
              WriteFile(out, &info, sizeof info, &written, nullptr) &&
              WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(out);
    return ok;
}
