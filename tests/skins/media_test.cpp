// Picture decoding, transparent drawing, and the media that ship with the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pocketpc/image_decompress.h"
#include "skin_test_support.h"
#include "skins/image_decoder.h"
#include "skins/skin.h"

namespace {

// The repository's media folder, as Wine sees it.
const std::wstring kMediaFolder = L"" TALLOMAT_MEDIA_DIR;

// Returns the bare names of the files directly in folder that match pattern, skipping subfolders.
// The pattern is appended as is, so folder must end with a backslash. A search that finds nothing
// gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The bitmap must not be selected into another DC when this is called. Restoring the old object
// before DeleteDC leaves the bitmap free for the caller to read again or delete.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

// Bits per pixel times planes, the colour depth the decoded bitmaps are expected to take.
int DisplayDepth(HWND window) {
    HDC dc = GetDC(window);
    int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(window, dc);
    return depth;
}

TEST(DecodeImageFile, MissingNotAnImageBmpAndGif) {
    TestWindow frame;
    TempFolder folder(L"decode");
    HBITMAP slot = nullptr;
    // A missing file makes the decoder return false and leaves the slot untouched.
    EXPECT_FALSE(DecodeImageFile(frame.window, (folder.path + L"absent.bmp").c_str(), &slot));
    EXPECT_EQ(nullptr, slot);

    // Files that exist but are empty, are not a picture, or hold a cut-short BMP header still
    // return true, yet leave the slot null. Callers must check the handle as well as the result.
    for (const char* text : {"", "plain text, not a picture", "BM\x10\x00 cut short"}) {
        std::wstring path = folder.Write(L"text.bmp", text);
        EXPECT_TRUE(DecodeImageFile(frame.window, path.c_str(), &slot)) << text;
        EXPECT_EQ(nullptr, slot) << text;
    }

    // The second colour is expected at the top-left pixel (0,0) and the first at the bottom-right
    // (6,4) of the 7 by 5 picture.
    std::wstring bmp = folder.Write(L"pic.bmp", BmpBytes(7, 5, RGB(0, 128, 255), RGB(255, 0, 255)));
    ASSERT_TRUE(DecodeImageFile(frame.window, bmp.c_str(), &slot));
    ASSERT_NE(nullptr, slot);
    BITMAP info = {};
    GetObjectW(slot, sizeof info, &info);
    EXPECT_EQ(7, info.bmWidth);
    EXPECT_EQ(5, info.bmHeight);
    // The decoded bitmap takes the display's depth, not the file's.
    EXPECT_EQ(DisplayDepth(frame.window), info.bmBitsPixel);
    EXPECT_EQ(RGB(255, 0, 255), PixelOf(slot, 0, 0));
    EXPECT_EQ(RGB(0, 128, 255), PixelOf(slot, 6, 4));
    DeleteObject(slot);

    std::wstring gif = folder.Write(L"red.gif", RedPixelGif());
    // Reset because the previous handle was deleted, and the null check after decoding relies on a
    // fresh value.
    slot = nullptr;
    ASSERT_TRUE(DecodeImageFile(frame.window, gif.c_str(), &slot));
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(slot, 0, 0));
    DeleteObject(slot);
}

TEST(DecompressImageIndirect, ScaleLimitsAndBadArguments) {
    // One colour over 40 by 20 pixels. read copies at most max bytes from offset at and returns 0
    // at the end, so at must go back to 0 before each decode.
    std::string bmp = BmpBytes(40, 20, RGB(10, 20, 30), RGB(10, 20, 30));
    struct Source {
        const std::string* data;
        size_t at;
    } source{&bmp, 0};
    auto read = [](LPSTR buffer, DWORD max, LPARAM lParam) -> DWORD {
        auto* s = reinterpret_cast<Source*>(lParam);
        DWORD n = static_cast<DWORD>(std::min<size_t>(max, s->data->size() - s->at));
        memcpy(buffer, s->data->data() + s->at, n);
        s->at += n;
        return n;
    };
    // The 100-byte buffer is far smaller than the file, so the decoder has to call pfnGetData many
    // times to get the whole picture.
    BYTE buffer[100];
    HBITMAP bitmap = nullptr;
    DecompressImageInfo info = {};
    info.dwSize = sizeof info;
    info.pbBuffer = buffer;
    info.dwBufferMax = sizeof buffer;
    info.phBM = &bitmap;
    info.iBitDepth = 24;
    info.lParam = reinterpret_cast<LPARAM>(&source);
    // A scale of 50 halves both sides: 40 by 20 becomes 20 by 10.
    info.iScale = 50;
    info.iMaxWidth = 10000;
    info.iMaxHeight = 10000;
    info.pfnGetData = read;
    info.crTransparentOverride = 0xFFFFFFFF;
    ASSERT_EQ(S_OK, DecompressImageIndirect(&info));
    ASSERT_NE(nullptr, bitmap);
    SIZE half = BitmapSize(bitmap);
    EXPECT_EQ(20, half.cx);
    EXPECT_EQ(10, half.cy);
    DeleteObject(bitmap);

    source.at = 0;
    bitmap = nullptr;
    // At full scale, a maximum width of 8 shrinks the picture keeping its shape: 40 by 20 becomes
    // 8 by 4.
    info.iScale = 100;
    info.iMaxWidth = 8;
    ASSERT_EQ(S_OK, DecompressImageIndirect(&info));
    EXPECT_EQ(8, BitmapSize(bitmap).cx);
    EXPECT_EQ(4, BitmapSize(bitmap).cy);
    DeleteObject(bitmap);

    // Every output depth holds the picture's colours (16 bits as 5-6-5).
    info.iMaxWidth = 10000;
    for (int depth : {16, 24, 32}) {
        source.at = 0;
        bitmap = nullptr;
        info.iBitDepth = depth;
        ASSERT_EQ(S_OK, DecompressImageIndirect(&info)) << depth;
        BITMAP object = {};
        GetObjectW(bitmap, sizeof object, &object);
        EXPECT_EQ(depth, object.bmBitsPixel);
        // (39,19) is the last pixel of the 40 by 20 picture. The tolerances follow the channel
        // widths of 16-bit output: 5 bits step by 8 levels, 6 bits by 4.
        COLORREF colour = PixelOf(bitmap, 39, 19);
        EXPECT_NEAR(10, GetRValue(colour), 8) << depth;
        EXPECT_NEAR(20, GetGValue(colour), 4) << depth;
        EXPECT_NEAR(30, GetBValue(colour), 8) << depth;
        DeleteObject(bitmap);
    }

    // A GIF's transparent pixels take the override colour when one is given.
    std::string gif = RedPixelGif();
    const char transparency[] = {'\x21', '\xF9', 4, 1, 0, 0, 0, 0};
    gif.insert(19, transparency, sizeof transparency);
    source.data = &gif;
    // The lone pixel must read back as exactly each override at 32 bits. Two different colours
    // show the result follows the field and is not a fixed value.
    for (COLORREF overrideColour : {RGB(1, 2, 3), RGB(200, 100, 50)}) {
        source.at = 0;
        bitmap = nullptr;
        info.iBitDepth = 32;
        info.crTransparentOverride = overrideColour;
        ASSERT_EQ(S_OK, DecompressImageIndirect(&info));
        EXPECT_EQ(overrideColour, PixelOf(bitmap, 0, 0));
        DeleteObject(bitmap);
    }

    // A null callback and a null info pointer are both rejected with E_INVALIDARG before any
    // reading.
    info.pfnGetData = nullptr;
    EXPECT_EQ(E_INVALIDARG, DecompressImageIndirect(&info));
    EXPECT_EQ(E_INVALIDARG, DecompressImageIndirect(nullptr));
}

// Builds a white 10 by 10 canvas and a 4 by 4 picture: a key-colour border around a blue 2 by 2
// middle at (1,1) to (2,2).
TEST(TransparentImage, LeavesOutTheKeyColour) {
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 10, 10);
    HGDIOBJ oldCanvas = SelectObject(target, canvas);
    RECT all = {0, 0, 10, 10};
    FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    HDC sourceDc = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ oldPicture = SelectObject(sourceDc, picture);
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    HBRUSH ink = CreateSolidBrush(RGB(0, 0, 255));
    RECT whole = {0, 0, 4, 4}, middle = {1, 1, 3, 3};
    FillRect(sourceDc, &whole, key);
    FillRect(sourceDc, &middle, ink);
    SelectObject(sourceDc, oldPicture);

    // From a bitmap handle.
    EXPECT_TRUE(TransparentImage(target, 2, 2, 4, 4, picture, 0, 0, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, 2, 2));
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(target, 3, 3));
    // From a display context.
    SelectObject(sourceDc, picture);
    EXPECT_TRUE(TransparentImage(target, 6, 6, 4, 4, sourceDc, 0, 0, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, 6, 6));
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(target, 7, 8));
    // A null source is refused.
    EXPECT_FALSE(TransparentImage(target, 0, 0, 4, 4, nullptr, 0, 0, 4, 4, 0));

    // The picture is deselected before deleting, and each DC gets its original object back before
    // it is deleted.
    SelectObject(sourceDc, oldPicture);
    DeleteObject(key);
    DeleteObject(ink);
    DeleteObject(picture);
    DeleteDC(sourceDc);
    SelectObject(target, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
}

TEST(ShippedMedia, EverySkinIsCompleteAndEveryPictureDecodes) {
    TestWindow frame;
    TestApplication settings;
    // Points the install path at the media folder. Every .ini under Skins is then loaded in turn
    // through the SkinFile setting; there must be at least two, one of them water.ini.
    settings.Set(L"Path", kMediaFolder);
    std::vector<std::wstring> skinFiles = FilesIn(kMediaFolder + L"Skins\\", L"*.ini");
    ASSERT_GE(skinFiles.size(), 2u);
    bool hasWater = false;
    for (const std::wstring& file : skinFiles) {
        hasWater = hasWater || file == L"water.ini";
        settings.Set(L"SkinFile", file);
        Skin skin(frame.window, 4, settings.application);
        // Narrows each wide character, used only in failure messages.
        std::string name(file.begin(), file.end());
        for (const char* key : {"Name", "Description", "Author", "Copyright"}) {
            wchar_t text[256];
            EXPECT_GT(ReadProfileStringWide("Skin", key, "", text, 256, skin.FilePath()), 0u)
                << name << " " << key;
        }
        // A skin names either every pane's face or none (the program's own panes); every skin
        // has a background, which shows the undo area, and every marker.
        wchar_t face[256];
        // Whether BtnLarge1 names a picture decides whether every pane in both views must have a
        // face or none may.
        bool pictures =
            ReadProfileStringWide("Bitmaps", "BtnLarge1", "", face, 256, skin.FilePath()) > 0;
        // Checks both views: four panes give the large view, six the small one.
        for (int count : {4, 6}) {
            skin.SetCounterCount(count);
            EXPECT_NE(nullptr, skin.Background()) << name;
            for (int i = 0; i < count; ++i) {
                HBITMAP face = skin.ButtonFace(i);
                RECT pane = skin.CounterRect(i);
                RECT text = skin.TextRect(i);
                EXPECT_FALSE(IsRectEmpty(&text)) << name << " pane " << i;
                // The texts stay inside the pane's frame line.
                EXPECT_GT(text.left, 0) << name << " pane " << i;
                EXPECT_GT(text.top, 0) << name << " pane " << i;
                EXPECT_LT(text.right, pane.right - pane.left) << name << " pane " << i;
                EXPECT_LT(text.bottom, pane.bottom - pane.top) << name << " pane " << i;
                EXPECT_GE(pane.left, 0);
                EXPECT_LE(pane.right, 240);
                EXPECT_LE(pane.bottom, 268);
                EXPECT_EQ(pictures, face != nullptr) << name << " pane " << i;
                if (face == nullptr) continue;
                SIZE size = BitmapSize(face);
                // A face bitmap must match its pane's size exactly, since it fills the pane.
                EXPECT_EQ(pane.right - pane.left, size.cx) << name << " pane " << i;
                EXPECT_EQ(pane.bottom - pane.top, size.cy) << name << " pane " << i;
            }
            for (HBITMAP marker : {skin.LockMarker(), skin.IncrementMarker(),
                                   skin.DecrementMarker(), skin.ActiveMarker()})
                EXPECT_NE(nullptr, marker) << name;
            RECT undo = skin.UndoRect();
            EXPECT_FALSE(IsRectEmpty(&undo)) << name;
        }
    }
    EXPECT_TRUE(hasWater);

    std::wstring images = kMediaFolder + L"Images\\";
    // Every file in Images, whatever its kind, must decode. There must be at least one GIF named
    // Grave.gif, one JPEG and one BMP.
    std::vector<std::wstring> pictures = FilesIn(images, L"*.*");
    bool hasGrave = false, hasJpeg = false, hasBmp = false;
    for (const std::wstring& picture : pictures) {
        hasGrave = hasGrave || picture == L"Grave.gif";
        hasJpeg = hasJpeg || picture.find(L".jpg") != std::wstring::npos;
        hasBmp = hasBmp || picture.find(L".bmp") != std::wstring::npos;
        HBITMAP bitmap = nullptr;
        EXPECT_TRUE(DecodeImageFile(frame.window, (images + picture).c_str(), &bitmap));
        EXPECT_NE(nullptr, bitmap) << std::string(picture.begin(), picture.end());
        if (bitmap != nullptr) {
            SIZE size = BitmapSize(bitmap);
            EXPECT_LE(size.cy, 48);  // fits beside a name in a small pane
            DeleteObject(bitmap);
        }
    }
    EXPECT_TRUE(hasGrave);
    EXPECT_TRUE(hasJpeg);
    EXPECT_TRUE(hasBmp);

    std::wstring sounds = kMediaFolder + L"Sounds\\";
    std::vector<std::wstring> waves = FilesIn(sounds, L"*.wav");
    EXPECT_GE(waves.size(), 3u);
    bool hasSlide = false;
    for (const std::wstring& wave : waves) {
        hasSlide = hasSlide || wave == L"slide.wav";
        HANDLE file = CreateFileW((sounds + wave).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // Zeroed first, so a short read fails the comparisons instead of comparing uninitialised
        // bytes. A wave file starts with "RIFF" at offset 0 and "WAVE" at offset 8.
        char head[12] = {};
        DWORD read = 0;
        ReadFile(file, head, sizeof head, &read, nullptr);
        CloseHandle(file);
        EXPECT_EQ(0, memcmp(head, "RIFF", 4));
        EXPECT_EQ(0, memcmp(head + 8, "WAVE", 4));
    }
    EXPECT_TRUE(hasSlide);
}

}  // namespace
