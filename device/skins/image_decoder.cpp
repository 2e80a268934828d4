#include "skins/image_decoder.h"

#include "pocketpc/image_decompress.h"

namespace {

constexpr DWORD ReadBufferSize = 1024;
constexpr int FullScale = 100;
constexpr int MaxImageSide = 10000;
constexpr COLORREF KeepTransparentColour = 0xFFFFFFFF;

// Hands the decoder the next bytes of the open file; 0 at the end or on an error.
DWORD CALLBACK ReadImageData(LPSTR buffer, DWORD bufferMax, LPARAM lParam) {
    HANDLE file = reinterpret_cast<HANDLE>(lParam);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) return 0;
    DWORD read = 0;
    if (!ReadFile(file, buffer, bufferMax, &read, nullptr)) return 0;
    return read;
}

// Progress is not shown.
void CALLBACK IgnoreImageProgress(IImageRender*, BOOL, LPARAM) {}

}  // namespace

bool DecodeImageFile(HWND window, LPCWSTR path, HBITMAP* slot) {
    *slot = nullptr;
    if (path == nullptr || path[0] == L'\0') return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    HDC dc = GetDC(window);
    BYTE buffer[ReadBufferSize];
    DecompressImageInfo info = {};
    info.dwSize = sizeof info;
    info.pbBuffer = buffer;
    info.dwBufferMax = ReadBufferSize;
    info.phBM = slot;
    info.ppImageRender = nullptr;
    info.iBitDepth = dc != nullptr ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0;
    info.lParam = reinterpret_cast<LPARAM>(file);
    info.hdc = dc;
    info.iScale = FullScale;
    info.iMaxWidth = MaxImageSide;
    info.iMaxHeight = MaxImageSide;
    info.pfnGetData = ReadImageData;
    info.pfnImageProgress = IgnoreImageProgress;
    info.crTransparentOverride = KeepTransparentColour;
    // A file that does not decode leaves the slot null; the caller draws without it.
    DecompressImageIndirect(&info);
    CloseHandle(file);
    if (dc != nullptr) ReleaseDC(window, dc);
    return true;
}
