// Window framework: class registration, message dispatch, object lifetime, frame settings.
#include <gtest/gtest.h>

#include <vector>

#include "resource.h"
#include "shell/application.h"
#include "shell/window_framework.h"

namespace {

struct Log {
    std::vector<UINT> messages;
    std::vector<WORD> menuCommands;
    bool destroyed = false;
    // Starts at -1 so a window that never reached WM_NCDESTROY can be told apart from one whose
    // extra slot was cleared to 0 by then.
    LONG_PTR extraAtNcDestroy = -1;
    int x = -1, y = -1;
};
Log log;

class TestWindow : public MenuBarWindow {
public:
    // Sets destroyed, so the lifetime test can see that DestroyWindow alone deleted the object: no
    // test deletes a window object itself.
    ~TestWindow() override { log.destroyed = true; }
    // Logs every message that reaches the object before the base class handles it; the lifetime
    // test relies on messages sent before the object was bound never showing up here.
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        log.messages.push_back(message);
        return MenuBarWindow::HandleMessage(hwnd, message, wParam, lParam);
    }
    void OnMenuCommand(WORD command) override { log.menuCommands.push_back(command); }
    void OnLButtonDown(int x, int y, UINT) override {
        log.x = x;
        log.y = y;
    }
};

class TestClassInfo : public WindowClassInfo {
public:
    using WindowClassInfo::WindowClassInfo;
    // Each call returns a new TestWindow; all of them write into the one global log, which each
    // test resets with Log{} first.
    WindowBase* CreateObject() override { return new TestWindow; }
};

// Declared ahead because TheTestClass needs the procedure's address while TestProc in turn names
// TheTestClass.
LRESULT CALLBACK TestProc(HWND, UINT, WPARAM, LPARAM);
TestClassInfo TheTestClass(L"TallomatTestWindow", TestProc);

// Dispatches first, then after WM_NCDESTROY has been handled reads extra slot 0 again, so the
// lifetime test can check that the object pointer held there was cleared to 0 by the end.
LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = DispatchToObject(&TheTestClass, hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) log.extraAtNcDestroy = GetWindowLongPtrW(hwnd, 0);
    return result;
}

// Kept apart from TheTestClass so the register-once test starts with a class name that no earlier
// window has registered.
TestClassInfo TheOnceClass(L"TallomatRegisterOnce", ClassWindowProc<TheOnceClass>);

// Every test window is a 100 by 100 overlapped window with no parent, no menu and a null create
// parameter.
WindowBase* CreateTestWindow(WindowClassInfo& info) {
    return info.Create(0, L"test", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                       GetModuleHandleW(nullptr), nullptr);
}

// The key the tests expect Application to keep its values under, in HKEY_LOCAL_MACHINE; tests
// delete it before and after so each starts with no stored values.
const wchar_t kSettingsKey[] = L"Software\\Apps\\Quillon Software Tallomat";

// A frame with a four-byte settings block, as the main window keeps one.
class SettingsFrame : public FrameWindow {
public:
    // Points the frame's settings at its own four-byte block, so loading fills block and saving
    // writes it.
    SettingsFrame() {
        settings = &block;
        settingsSize = sizeof(block);
    }
    DWORD block = 0;
};

class SettingsFrameClass : public FrameClassInfo {
public:
    using FrameClassInfo::FrameClassInfo;
    WindowBase* CreateObject() override { return new SettingsFrame; }
};
SettingsFrameClass TheSettingsFrameClass(L"TallomatSettingsFrame",
                                         ClassWindowProc<TheSettingsFrameClass>);

}  // namespace

TEST(WindowClassInfo, RegistersOnceOnFirstCreate) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW found;
    // Defining the class object does not register the class; only the first Create does.
    EXPECT_FALSE(GetClassInfoW(instance, TheOnceClass.className, &found));
    WindowBase* first = CreateTestWindow(TheOnceClass);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(TheOnceClass.registered);
    WindowBase* second = CreateTestWindow(TheOnceClass);
    ASSERT_NE(second, nullptr);
    DestroyWindow(first->window);
    DestroyWindow(second->window);

    // Once registered, the class object never registers again: with the class gone,
    // creation fails instead of quietly registering it a second time.
    ASSERT_TRUE(UnregisterClassW(TheOnceClass.className, instance));
    EXPECT_EQ(CreateTestWindow(TheOnceClass), nullptr);
    EXPECT_FALSE(GetClassInfoW(instance, TheOnceClass.className, &found));
}

TEST(DispatchToObject, ObjectLivesFromCreateToDestroy) {
    log = Log{};
    WindowBase* object = CreateTestWindow(TheTestClass);
    ASSERT_NE(object, nullptr);
    HWND window = object->window;
    // Messages before WM_CREATE (WM_NCCREATE and others) found no object.
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.front(), static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(object->classInfo, &TheTestClass);
    // While the window lives, slot 0 of its extra bytes holds the object pointer.
    EXPECT_EQ(GetWindowLongPtrW(window, 0), reinterpret_cast<LONG_PTR>(object));

    DestroyWindow(window);
    EXPECT_TRUE(log.destroyed);
    EXPECT_EQ(log.extraAtNcDestroy, 0);
    // The object is gone before WM_NCDESTROY, so the last message it logged is WM_DESTROY.
    EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_DESTROY));
}

TEST(MenuBarWindow, CommandCodesZeroAndOneAreMenuCommands) {
    log = Log{};
    WindowBase* object = CreateTestWindow(TheTestClass);
    ASSERT_NE(object, nullptr);
    HWND window = object->window;
    // Codes 0 and 1 must reach OnMenuCommand, giving ids 40000 and 40001; codes 2 and 0x300 must
    // not. Every send returns 0 either way.
    for (WORD code : {0, 1, 2, 0x300})
        EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(40000 + code, code), 0), 0);
    EXPECT_EQ(log.menuCommands, (std::vector<WORD>{40000, 40001}));
    DestroyWindow(window);
}

TEST(WindowBase, MessageArgumentsAndResults) {
    log = Log{};
    WindowBase* object = CreateTestWindow(TheTestClass);
    ASSERT_NE(object, nullptr);
    HWND window = object->window;
    // Coordinates above 32767 arrive as large positive numbers.
    SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(40000, 50000));
    // MAKELPARAM keeps 40000 in the low word; read as unsigned it stays 40000 rather than 40000 -
    // 65536 = -25536.
    EXPECT_EQ(log.x, 40000);
    EXPECT_EQ(log.y, 50000);
    // Settings other than the input panel's are ignored with result 0.
    EXPECT_EQ(SendMessageW(window, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0), 0);
    EXPECT_EQ(SendMessageW(window, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0), 0);
    DestroyWindow(window);
}

TEST(FrameWindow, QuitCommandClosesWritesSettingsAndPostsQuit) {
    HKEY root = HKEY_LOCAL_MACHINE;
    RegDeleteKeyW(root, kSettingsKey);
    Application application(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_SHOW);
    // The frame's create params come from this application; the test then checks that the frame
    // points back to it.
    application.mainClass = &TheSettingsFrameClass;

    auto* frame = static_cast<SettingsFrame*>(
        TheSettingsFrameClass.Create(0, L"frame", WS_CLIPCHILDREN, 0, 0, 200, 200, nullptr, nullptr,
                                     application.instance, &application.createParams));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->application, &application);
    EXPECT_EQ(frame->block, 0u) << "no \"Options\" value reads as zeros";
    frame->block = 0x12345678;
    HWND window = frame->window;

    // The quit command must do three things checked below: destroy the window at once, store block
    // under Options as four REG_BINARY bytes, and post WM_QUIT with code 0.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_QUIT, 0), 0);
    EXPECT_FALSE(IsWindow(window));

    DWORD stored = 0, type = 0, size = sizeof(stored);
    ASSERT_EQ(application.ReadValue(L"Options", &type, &stored, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(stored, 0x12345678u);

    MSG message;
    // Removed here so the quit cannot end a message loop later in the test run.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);

    // The next frame reads the block back; a longer stored value fails to read and gives zeros.
    frame = static_cast<SettingsFrame*>(
        TheSettingsFrameClass.Create(0, L"frame", WS_CLIPCHILDREN, 0, 0, 200, 200, nullptr, nullptr,
                                     application.instance, &application.createParams));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->block, 0x12345678u);
    BYTE longer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    application.WriteValue(L"Options", REG_BINARY, longer, sizeof(longer));
    // Eight stored bytes do not fit the four-byte block, so the read fails and block becomes 0
    // instead of keeping 0x12345678.
    frame->LoadSettings();
    EXPECT_EQ(frame->block, 0u);
    DestroyWindow(frame->window);
    // Drains any WM_QUIT this frame posted, for the same reason as above.
    PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    RegDeleteKeyW(root, kSettingsKey);
}

TEST(Application, RegistryValuesOnTheSettingsKey) {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
    Application application(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_SHOW);
    // Typed: the folder getters are reached without a cast.
    Application* typed = TheApplication();
    EXPECT_EQ(typed, &application);
    wchar_t folder[MAX_PATH];
    typed->GetSkinsDir(folder);
    EXPECT_STREQ(folder, L"Skins");
    wchar_t text[8];
    DWORD size = sizeof(text);
    // Before any write, the value is missing and the read gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(application.ReadValue(L"SkinFile", nullptr, text, &size), ERROR_FILE_NOT_FOUND);
    // 12 bytes: the five characters of a.ini plus the terminator, six wide characters of two bytes
    // each.
    application.WriteValue(L"SkinFile", REG_SZ, L"a.ini", 12);
    size = sizeof(text);
    ASSERT_EQ(application.ReadValue(L"SkinFile", nullptr, text, &size), ERROR_SUCCESS);
    // The size comes back as the stored length, 12, not the 16-byte buffer.
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(std::wstring(text, 5), L"a.ini");
    EXPECT_EQ(application.DeleteValue(L"SkinFile"), ERROR_SUCCESS);
    EXPECT_EQ(application.DeleteValue(L"SkinFile"), ERROR_FILE_NOT_FOUND);

    HKEY key;
    // DeleteValue removed only the value; the key that WriteValue created is still there to open.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
}
