// Fixtures for skin tests: an application object on a settings key of its own, a plain frame
// window, small picture files, and a record of the profile lookups made.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "profile/profile_reader.h"
#include "profile/test_files.h"
#include "shell/application.h"

// An Application whose settings live under a key of this test program alone.
class TestApplication {
public:
    TestApplication()
        : key(L"Software\\Apps\\Tallomat Tests\\skins-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(++serial)),
          application(GetModuleHandleW(nullptr), nullptr, SW_SHOW) {
        application.registryKey = key.c_str();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    }
    ~TestApplication() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str()); }

    void Set(LPCWSTR name, const std::wstring& value) {
        application.WriteValue(name, REG_SZ, value.c_str(),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    std::wstring key;
    Application application;

private:
    static inline unsigned serial = 0;
};

// A plain hidden top-level window standing in for the main frame.
class TestWindow {
public:
    TestWindow()
        : window(CreateWindowExW(0, L"STATIC", L"frame", WS_POPUP, 0, 0, 240, 268, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr)) {}
    ~TestWindow() { DestroyWindow(window); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND window;
};

// A 24-bit Windows bitmap file of one colour, with its top-left pixel in corner.
inline std::string BmpBytes(int width, int height, COLORREF fill, COLORREF corner) {
    int stride = (width * 3 + 3) & ~3;
    int imageSize = stride * height;
    std::string bytes(54 + imageSize, '\0');
    auto put16 = [&](size_t at, unsigned v) {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](size_t at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<unsigned>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<unsigned>(width));
    put32(22, static_cast<unsigned>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<unsigned>(imageSize));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom-up: the last row in the file is the top row.
            COLORREF colour = (x == 0 && y == height - 1) ? corner : fill;
            size_t at = 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
            bytes[at] = static_cast<char>(GetBValue(colour));
            bytes[at + 1] = static_cast<char>(GetGValue(colour));
            bytes[at + 2] = static_cast<char>(GetRValue(colour));
        }
    }
    return bytes;
}

// A 1 x 1 GIF whose one pixel is red.
inline std::string RedPixelGif() {
    static const unsigned char gif[] = {'G', 'I',  'F', '8', '9', 'a', 1,    0,    1, 0, 0x80, 0,
                                        0,   0xFF, 0,   0,   0,   0,   0xFF, ',',  0, 0, 0,    0,
                                        1,   0,    1,   0,   0,   2,   2,    0x44, 1, 0, ';'};
    return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

inline SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// Records every profile lookup ("Section/Key") while it lives.
class LookupLog {
public:
    LookupLog() { SetProfileOpenObserver(&LookupLog::Seen, this); }
    ~LookupLog() { SetProfileOpenObserver(nullptr, nullptr); }
    LookupLog(const LookupLog&) = delete;
    LookupLog& operator=(const LookupLog&) = delete;

    int Count(const std::string& sectionKey) const {
        auto found = counts.find(sectionKey);
        return found == counts.end() ? 0 : found->second;
    }
    int Total() const { return static_cast<int>(order.size()); }
    void Reset() {
        counts.clear();
        order.clear();
        paths.clear();
    }

    std::map<std::string, int> counts;
    std::vector<std::string> order;
    std::vector<std::wstring> paths;

private:
    static void Seen(void* context, LPCWSTR path, LPCSTR section, LPCSTR key) {
        auto* log = static_cast<LookupLog*>(context);
        std::string name = std::string(section) + "/" + key;
        ++log->counts[name];
        log->order.push_back(name);
        log->paths.push_back(path != nullptr ? path : L"");
    }
};
