// The least a Win32 program does to show itself: one window, shown, ending at its first paint.
#include <windows.h>

namespace {
// BeginPaint and EndPaint validate the update region. Without them Windows would send WM_PAINT
// again and again.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"EmptyWindow";
    RegisterClassW(&windowClass);
    // A fixed 240 by 294 window at the screen origin, with no parent or menu.
    HWND window = CreateWindowExW(0, L"EmptyWindow", L"Empty", WS_OVERLAPPED, 0, 0, 240, 294,
                                  nullptr, nullptr, instance, nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // Drawing that GDI has batched is finished before the window goes.
    GdiFlush();
    // There is no message loop: the program ends straight after its first synchronous paint.
    DestroyWindow(window);
    return 0;
}
