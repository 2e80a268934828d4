/*
 * Provides the installer's full-screen background window. Create passes the object as the creation
 * parameter, and the window procedure keeps it in the window's extra bytes from WM_CREATE on.
 * OnCreate posts WM_SETUP_START, so the subclass's OnStart runs from the message loop; when it
 * returns the window is destroyed and OnDestroy posts the quit message that ends SetupApp's loop.
 * Painting draws a black-to-blue gradient and the window text in large white type.
 */
#include "setup_window.h"

const char kSetupClassName[] = "InstallMain_Class";
const char kSetupWindowTitle[] = "Setup";

namespace {

// Shared by every SetupWindow object, so a later Create skips registration; set only after
// RegisterClassA succeeds.
bool classRegistered = false;

constexpr int kBandCount = 64;
constexpr int kTitlePoints = 48;

}  // namespace

SetupWindow::SetupWindow(WORD iconId, UINT textId) : iconId_(iconId), textId_(textId) {}

SetupWindow::~SetupWindow() {
    if (window_ && IsWindow(window_)) {
        // The object is going: its window's last messages go to the default procedure.
        SetWindowLongPtrA(window_, 0, 0);
        DestroyWindow(window_);
    }
}

HWND SetupWindow::Create(HINSTANCE instance) {
    RegisterWindowClass(instance);
    // The popup covers the whole primary screen; this is passed as lpCreateParams so that
    // WindowProc can bind the object at WM_CREATE.
    return CreateWindowExA(0, className_, title_, WS_POPUP | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                           nullptr, instance, this);
}

bool SetupWindow::RegisterWindowClass(HINSTANCE instance) {
    if (classRegistered) return true;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    // One pointer-sized slot at offset 0 holds the object pointer.
    windowClass.cbWndExtra = sizeof(LONG_PTR);
#ifndef _WIN64
    static_assert(sizeof(LONG_PTR) == 4, "the 32-bit window keeps its object in 4 extra bytes");
#endif
    windowClass.hInstance = instance;
    windowClass.hIcon = iconId_ ? LoadIconA(instance, MAKEINTRESOURCEA(iconId_)) : nullptr;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className_;
    if (!RegisterClassA(&windowClass)) {
        MessageBeep(0);
        return false;
    }
    classRegistered = true;
    return true;
}

LRESULT CALLBACK SetupWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SetupWindow* object;
    if (message == WM_CREATE) {
        object =
            static_cast<SetupWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(object));
    } else {
        object = reinterpret_cast<SetupWindow*>(GetWindowLongPtrA(window, 0));
    }
    // Messages before WM_CREATE, such as WM_NCCREATE, and any after the destructor clears the slot
    // go to the default procedure.
    if (!object) return DefWindowProcA(window, message, wParam, lParam);
    return object->HandleMessage(window, message, wParam, lParam);
}

LRESULT SetupWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        LRESULT result = OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        if (result != 0) PostMessageA(window, WM_CLOSE, 0, 0);
        return result;
    }
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETUP_START:
        OnStart();
        // The run is over once OnStart returns; destroying the window ends the message loop
        // through OnDestroy.
        DestroyWindow(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT SetupWindow::OnCreate(HWND window, const CREATESTRUCTA* creation) {
    instance_ = creation->hInstance;
    window_ = window;
    if (textId_ != 0) {
        LoadStringA(instance_, textId_, text_, sizeof(text_));
        text_[sizeof(text_) - 1] = '\0';
    }
    // Posting rather than calling lets CreateWindowExA return and Run show the window before the
    // run starts.
    PostMessageA(window, WM_SETUP_START, 0, 0);
    return 0;
}

void SetupWindow::OnDestroy() {
    PostQuitMessage(0);
    // Clearing the handle keeps the destructor from destroying the window a second time.
    window_ = nullptr;
}

void SetupWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    const int width = client.right;
    const int height = client.bottom;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));

    // Each band edge comes from band*height/64, so with height 768 band 1 spans rows 12 to 24, and
    // edges leave no gap when the height is not a multiple of 64.
    for (int band = 0; band < kBandCount; ++band) {
        // Blue rises from 0 to 236 across the bands: band 32 gets 240*32/64 = 120.
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, (240 * band) / kBandCount));
        if (!brush) continue;
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // The null pen leaves the right and bottom edges out, hence the extra pixel.
        Rectangle(dc, 0, (band * height) / kBandCount, width + 1,
                  ((band + 1) * height) / kBandCount + 1);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));

    LOGFONTA logFont = {};
    // A negative height asks for a character height in pixels: 48 points at 96 dpi gives
    // -(48*96)/72 = -64.
    logFont.lfHeight = -(kTitlePoints * GetDeviceCaps(dc, LOGPIXELSY)) / 72;
    logFont.lfWeight = FW_BOLD;
    logFont.lfItalic = TRUE;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfPitchAndFamily = DEFAULT_PITCH;
    lstrcpynA(logFont.lfFaceName, "Times New Roman", LF_FACESIZE);
    if (HFONT font = CreateFontIndirectA(&logFont)) {
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextAlign(dc, TA_LEFT);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        // Wraps the text at word breaks from the client area's top-left; DT_NOPREFIX keeps '&'
        // from turning into an underline.
        DrawTextA(dc, text_, -1, &client, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SelectObject(dc, oldPen);
    EndPaint(window_, &paint);
}
