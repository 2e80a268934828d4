#include "skins/image_decoder.h"

#include <cstring>
#include <new>

#include "pocketpc/image_decompress.h"

namespace {

constexpr DWORD kReadBufferSize = 1024;
constexpr int kFullScale = 100;
constexpr int kMaxImageSide = 10000;
constexpr COLORREF kKeepTransparentColour = 0xFFFFFFFF;

// The open file, read ahead in large blocks so that the decoder's small reads cost no system
// call each.
struct ImageSource {
    HANDLE file;
    BYTE block[64 * 1024];
    DWORD position;
    DWORD size;
};

// Hands the decoder the next bytes of the open file; 0 at the end or on an error.
DWORD CALLBACK ReadImageData(LPSTR buffer, DWORD bufferMax, LPARAM lParam) {
    auto* source = reinterpret_cast<ImageSource*>(lParam);
    if (source == nullptr || source->file == INVALID_HANDLE_VALUE) return 0;
    if (source->position == source->size) {
        DWORD read = 0;
        if (!ReadFile(source->file, source->block, sizeof source->block, &read, nullptr)) read = 0;
        source->position = 0;
        source->size = read;
        if (read == 0) return 0;
    }
    DWORD count = source->size - source->position;
    if (count > bufferMax) count = bufferMax;
    memcpy(buffer, source->block + source->position, count);
    source->position += count;
    return count;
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
    ImageSource* source = new (std::nothrow) ImageSource;
    if (source == nullptr) {
        CloseHandle(file);
        return true;
    }
    source->file = file;
    source->position = 0;
    source->size = 0;
    HDC dc = GetDC(window);
    BYTE buffer[kReadBufferSize];
    DecompressImageInfo info = {};
    info.dwSize = sizeof info;
    info.pbBuffer = buffer;
    info.dwBufferMax = kReadBufferSize;
    info.phBM = slot;
    info.ppImageRender = nullptr;
    info.iBitDepth = dc != nullptr ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0;
    info.lParam = reinterpret_cast<LPARAM>(source);
    info.hdc = dc;
    info.iScale = kFullScale;
    info.iMaxWidth = kMaxImageSide;
    info.iMaxHeight = kMaxImageSide;
    info.pfnGetData = ReadImageData;
    info.pfnImageProgress = IgnoreImageProgress;
    info.crTransparentOverride = kKeepTransparentColour;
    // A file that does not decode leaves the slot null; the caller draws without it.
    DecompressImageIndirect(&info);
    delete source;
    CloseHandle(file);
    if (dc != nullptr) ReleaseDC(window, dc);
    return true;
}
