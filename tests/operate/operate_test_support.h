// Fixtures for the operate panel: a main frame on a store and a skin of the test's own, a
// message pump with bounded waits, and a look at what the panes show.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "resource.h"
#include "shell/main_frame.h"
#include "skins/counter_pane.h"
#include "skins/skin.h"
#include "support/clipboard_text.h"
#include "views/counter_list_window.h"
#include "views/views_test_support.h"

// Colours of the test skin's pictures; the markers' top-left pixel is the transparent colour.
const COLORREF kBackColour = RGB(0, 0, 128);
const COLORREF kFaceColour = RGB(200, 220, 255);
const COLORREF kValueColour = RGB(255, 0, 0);
const COLORREF kNameColour = RGB(0, 0, 255);
const COLORREF kLockColour = RGB(90, 90, 90);
const COLORREF kUpColour = RGB(0, 160, 0);
const COLORREF kDownColour = RGB(160, 0, 160);
const COLORREF kActiveColour = RGB(255, 200, 0);
const COLORREF kKeyColour = RGB(255, 0, 255);

// Two views: the large one with explicit rectangles, the small one with the skin defaults.
const char kTestSkin[] =
    "[Bitmaps]\r\nBackground=back.bmp\r\nLock=lock.bmp\r\nIncrement=up.bmp\r\n"
    "Decrement=down.bmp\r\nActive=active.bmp\r\n"
    "BtnLarge1=large.bmp\r\nBtnLarge2=large.bmp\r\nBtnLarge3=large.bmp\r\nBtnLarge4=large.bmp\r\n"
    "BtnSmall1=small.bmp\r\nBtnSmall2=small.bmp\r\nBtnSmall3=small.bmp\r\n"
    "BtnSmall4=small.bmp\r\nBtnSmall5=small.bmp\r\nBtnSmall6=small.bmp\r\n"
    "[TextRect]\r\nBtnLarge1=25,30,65,200\r\nBtnLarge2=84,30,124,200\r\n"
    "[LargeView]\r\nUndoRect=253,95,268,145\r\nValueFontName=Tahoma\r\nValueFontSize=16\r\n"
    "ValueFontWeight=700\r\nValueFontColor=0,0,255\r\nNameFontName=Tahoma\r\n"
    "NameFontSize=9\r\nNameFontColor=255,0,0\r\n"
    "[SmallView]\r\nUndoRect=253,95,268,145\r\nValueFontColor=0,0,255\r\n";

// Answers each message box captioned "Tallomat" with OK while it lives, and keeps its text.
class MessageBoxes {
public:
    MessageBoxes() {
        texts.clear();
        answered = nullptr;
        timer = SetTimer(nullptr, 0, 20, Poll);
    }
    ~MessageBoxes() { KillTimer(nullptr, timer); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    static inline std::vector<std::wstring> texts;

private:
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
        HWND box = FindWindowW(L"#32770", L"Tallomat");
        if (!box || !IsWindowVisible(box) || box == answered) return;
        answered = box;
        texts.push_back(MessageText(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    static inline HWND answered = nullptr;
    UINT_PTR timer;
};

class OperateTest : public ViewsTest {
protected:
    OperateTest() {
        CreateDirectoryW((media.path + L"Skins").c_str(), nullptr);
        media.Write(L"Skins\\test.ini", kTestSkin);
        media.Write(L"Skins\\back.bmp", BmpBytes(240, 294, kBackColour, kBackColour));
        media.Write(L"Skins\\large.bmp", BmpBytes(206, 55, kFaceColour, kFaceColour));
        media.Write(L"Skins\\small.bmp", BmpBytes(101, 74, kFaceColour, kFaceColour));
        media.Write(L"Skins\\lock.bmp", BmpBytes(12, 14, kLockColour, kKeyColour));
        media.Write(L"Skins\\up.bmp", BmpBytes(13, 13, kUpColour, kKeyColour));
        media.Write(L"Skins\\down.bmp", BmpBytes(11, 13, kDownColour, kKeyColour));
        media.Write(L"Skins\\active.bmp", BmpBytes(9, 9, kActiveColour, kKeyColour));
        settings.Set(L"SkinFile", L"test.ini");
    }

    void TearDown() override {
        Close();
        ViewsTest::TearDown();
    }

    // The main frame as the application makes it, shown and in front, its first paint done.
    MainFrame* Open() {
        params = ApplicationBase::CreateParams{nullptr, &settings.application};
        frame = static_cast<MainFrame*>(
            TheMainFrameClass.Create(0, L"Tallomat", WS_CLIPCHILDREN, 0, 0, 240, 294, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), &params));
        EXPECT_NE(nullptr, frame);
        if (!frame) return nullptr;
        frameWindow = frame->window;
        ShowWindow(frameWindow, SW_SHOW);
        SetForegroundWindow(frameWindow);
        Until([&] { return GetForegroundWindow() == frameWindow; });
        UpdateWindow(frameWindow);
        Pump();
        return frame;
    }

    // Ends the frame as the system does; the quit message it posts is taken away.
    void Close() {
        if (frameWindow && IsWindow(frameWindow)) DestroyWindow(frameWindow);
        frameWindow = nullptr;
        frame = nullptr;
        Pump();
    }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Pumps messages until the condition holds, for at most five seconds.
    static bool Until(const std::function<bool()>& condition) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > 5000) return false;
            Pump();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    }

    int PaneCount() const {
        int n = 0;
        for (CounterPane* pane : frame->panes)
            if (pane) ++n;
        return n;
    }

    // A tap as the queue delivers it: the button goes down and up on the pane.
    static void Tap(CounterPane* pane) {
        PostMessageW(pane->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        PostMessageW(pane->window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        Pump();
    }

    static void Key(CounterPane* pane, WPARAM key) {
        SendMessageW(pane->window, WM_KEYDOWN, key, 1);
        Pump();
    }

    void Command(WORD command) {
        SendMessageW(frameWindow, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        Pump();
    }

    // The items of the "Options" popup of the menu bar, by text.
    std::vector<std::wstring> OptionsItems() {
        auto popup = reinterpret_cast<HMENU>(
            SendMessageW(frame->menuBar, SHCMBM_GETSUBMENU, 0, IDM_OPTIONS));
        std::vector<std::wstring> items;
        for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
            wchar_t text[32] = L"";
            GetMenuStringW(popup, i, text, 32, MF_BYPOSITION);
            items.push_back(text);
        }
        return items;
    }

    // A pane's picture as the screen shows it, copied after its paint.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<COLORREF> pixels;
        COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
        // The bounding box of the pixels of one colour; empty when there are none.
        RECT BoxOf(COLORREF colour) const {
            RECT box = {width, height, 0, 0};
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (At(x, y) == colour) {
                        box.left = std::min<LONG>(box.left, x);
                        box.top = std::min<LONG>(box.top, y);
                        box.right = std::max<LONG>(box.right, x + 1);
                        box.bottom = std::max<LONG>(box.bottom, y + 1);
                    }
            if (box.right <= box.left) SetRectEmpty(&box);
            return box;
        }
        bool Shows(COLORREF colour) const {
            RECT box = BoxOf(colour);
            return !IsRectEmpty(&box);
        }
    };

    static Picture Capture(CounterPane* pane) {
        RedrawWindow(pane->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT client;
        GetClientRect(pane->window, &client);
        Picture picture;
        picture.width = client.right;
        picture.height = client.bottom;
        HDC dc = GetDC(pane->window);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(pane->window, dc);
        return picture;
    }

    ApplicationBase::CreateParams params = {};
    MainFrame* frame = nullptr;
    HWND frameWindow = nullptr;
};
