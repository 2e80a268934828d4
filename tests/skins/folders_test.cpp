// Folder and skin-file settings of the application object.
#include <gtest/gtest.h>

#include <string>

#include "skin_test_support.h"
#include "skins/counter_sound.h"

namespace {

// Fills the buffer with '#' past MAX_PATH, so a getter that writes more than MAX_PATH characters,
// terminator included, overwrites buffer[MAX_PATH] and fails the check. A 259-character result
// plus its null ends at index 259 and leaves index 260 alone. The returned string stops at the
// first null.
std::wstring Get(void (Application::*getter)(LPWSTR), Application& application) {
    wchar_t buffer[MAX_PATH + 8];
    wmemset(buffer, L'#', MAX_PATH + 8);
    (application.*getter)(buffer);
    EXPECT_EQ(L'#', buffer[MAX_PATH]);
    return buffer;
}

// Same overrun guard for getters that report success. The flag is stored through ok, which must
// point at a bool.
std::wstring Get(bool (Application::*getter)(LPWSTR), Application& application, bool* ok) {
    wchar_t buffer[MAX_PATH + 8];
    wmemset(buffer, L'#', MAX_PATH + 8);
    *ok = (application.*getter)(buffer);
    EXPECT_EQ(L'#', buffer[MAX_PATH]);
    return buffer;
}

TEST(FolderSettings, DefaultsAndComposition) {
    TestApplication settings;
    Application& app = settings.application;
    bool ok;
    // With nothing stored, each getter gives its built-in default, and each folder getter joins
    // install path, subfolder name and a trailing backslash.
    EXPECT_EQ(L"\\Program Files\\Tallomat\\", Get(&Application::GetInstallPath, app));
    EXPECT_EQ(L"Skins", Get(&Application::GetSkinsDir, app));
    EXPECT_EQ(L"Images", Get(&Application::GetImagesDir, app));
    EXPECT_EQ(L"Sounds", Get(&Application::GetSoundsDir, app));
    EXPECT_EQ(L"water.ini", Get(&Application::GetSkinFile, app));
    EXPECT_EQ(L"\\Program Files\\Tallomat\\Images\\", Get(&Application::GetImagesFolder, app, &ok));
    EXPECT_EQ(L"\\Program Files\\Tallomat\\Sounds\\", Get(&Application::GetSoundsFolder, app, &ok));

    // The path is joined without adding a separator, so "\\Storage\\Tally" and "Pics" run
    // together. An empty SoundsDir leaves the path followed by a single backslash.
    settings.Set(L"Path", L"\\Storage\\Tally");
    settings.Set(L"ImagesDir", L"Pics");
    settings.Set(L"SoundsDir", L"");
    EXPECT_EQ(L"\\Storage\\TallyPics\\", Get(&Application::GetImagesFolder, app, &ok));
    EXPECT_EQ(L"\\Storage\\Tally\\", Get(&Application::GetSoundsFolder, app, &ok));
}

TEST(FolderSettings, StoredStringsNeedNoTerminator) {
    TestApplication settings;
    Application& app = settings.application;
    const wchar_t name[] = L"slate.iniGARBAGE";
    // The size covers only the nine characters of "slate.ini", with no terminator and none of the
    // trailing text. The getter still ends the string after those nine.
    app.WriteValue(L"SkinFile", REG_SZ, name, 9 * sizeof(wchar_t));
    EXPECT_EQ(L"slate.ini", Get(&Application::GetSkinFile, app));
    // The type is not checked: four bytes read as two characters.
    DWORD number = 0x00420041;
    app.WriteValue(L"SkinsDir", REG_DWORD, &number, sizeof number);
    EXPECT_EQ(L"AB", Get(&Application::GetSkinsDir, app));
}

// Records what SetSkinFile hands to the settings key.
class RecordingApplication : public Application {
public:
    RecordingApplication() : Application(GetModuleHandleW(nullptr), nullptr, SW_SHOW) {}
    // WriteValue is overridden, so SetSkinFile's write is captured here with its name, type and
    // raw bytes.
    void WriteValue(LPCWSTR name, DWORD type, const void* data, DWORD size) override {
        writtenName = name;
        writtenType = type;
        written.assign(static_cast<const char*>(data), size);
    }
    std::wstring writtenName;
    DWORD writtenType = 0;
    std::string written;
};

TEST(FolderSettings, SetSkinFileWritesTwiceTheCharacterCount) {
    RecordingApplication app;
    app.SetSkinFile(L"slate.ini");
    EXPECT_EQ(L"SkinFile", app.writtenName);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), app.writtenType);
    // The size passed is the byte count of the nine characters without a terminator: 9 *
    // sizeof(wchar_t) = 18 bytes, compared byte for byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(L"slate.ini"), 18), app.written);

    // Through the registry the name reads back as it was set.
    TestApplication settings;
    settings.application.SetSkinFile(L"slate.ini");
    EXPECT_EQ(L"slate.ini", Get(&Application::GetSkinFile, settings.application));
}

TEST(FolderSettings, OverlongValuesGiveDefaultsAndOverlongFoldersAreRefused) {
    TestApplication settings;
    Application& app = settings.application;
    bool ok;
    // 259 characters fit, with or without a stored terminator; 260 do not.
    settings.Set(L"Path", std::wstring(259, L'a'));
    EXPECT_EQ(259u, Get(&Application::GetInstallPath, app).size());
    std::wstring exact(259, L'b');
    app.WriteValue(L"Path", REG_SZ, exact.c_str(), 259 * sizeof(wchar_t));
    EXPECT_EQ(exact, Get(&Application::GetInstallPath, app));

    // A value too long for its buffer cannot be read: it gives its default, never an empty
    // folder that would make paths relative to the current folder.
    struct {
        LPCWSTR name;
        void (Application::*getter)(LPWSTR);
        LPCWSTR fallback;
    } const overlong[] = {{L"Path", &Application::GetInstallPath, L"\\Program Files\\Tallomat\\"},
                          {L"SkinsDir", &Application::GetSkinsDir, L"Skins"},
                          {L"ImagesDir", &Application::GetImagesDir, L"Images"},
                          {L"SoundsDir", &Application::GetSoundsDir, L"Sounds"},
                          {L"SkinFile", &Application::GetSkinFile, L"water.ini"}};
    for (const auto& value : overlong) {
        // 260 characters leave no room for the terminator, and 4000 are far beyond the buffer.
        // Both lengths must give the fallback.
        settings.Set(value.name, std::wstring(260, L'c'));
        EXPECT_EQ(value.fallback, Get(value.getter, app)) << value.name;
        settings.Set(value.name, std::wstring(4000, L'c'));
        EXPECT_EQ(value.fallback, Get(value.getter, app)) << value.name;
    }
    EXPECT_EQ(L"\\Program Files\\Tallomat\\Images\\", Get(&Application::GetImagesFolder, app, &ok));
    EXPECT_TRUE(ok);
    // Removes every overlong value the loop stored, so the checks below start from the defaults
    // again.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, settings.key.c_str());

    // The folder fits exactly: path + name + backslash = 259 characters.
    settings.Set(L"Path", std::wstring(252, L'd'));
    settings.Set(L"SoundsDir", L"Sounds");
    EXPECT_EQ(259u, Get(&Application::GetSoundsFolder, app, &ok).size());
    EXPECT_TRUE(ok);
    settings.Set(L"SoundsDir", L"Sounds2");
    EXPECT_EQ(L"", Get(&Application::GetSoundsFolder, app, &ok));
    EXPECT_FALSE(ok);
}

TEST(CounterSound, PathsAndSilentFailures) {
    TestApplication settings;
    Application& app = settings.application;
    wchar_t path[MAX_PATH];
    // The sounds folder and the file name are joined. An empty name is refused and leaves an empty
    // path. 240 + "Sounds\\" (7) + 20 = 267 characters do not fit, so that call is refused and
    // also empties the output.
    EXPECT_TRUE(ComposeCounterSoundPath(app, L"slide.wav", path));
    EXPECT_STREQ(L"\\Program Files\\Tallomat\\Sounds\\slide.wav", path);
    EXPECT_FALSE(ComposeCounterSoundPath(app, L"", path));
    EXPECT_STREQ(L"", path);
    settings.Set(L"Path", std::wstring(240, L'e'));
    EXPECT_FALSE(ComposeCounterSoundPath(app, std::wstring(20, L's').c_str(), path));
    EXPECT_STREQ(L"", path);

    // A sound that is not there is not played, and the call returns at once.
    TempFolder folder(L"sound");
    settings.Set(L"Path", folder.path);
    // The DWORD subtraction stays correct across a tick-count wraparound. The 5000 ms bound checks
    // that a missing or empty sound fails without blocking.
    DWORD start = GetTickCount();
    EXPECT_FALSE(PlayCounterSound(app, L"absent.wav"));
    EXPECT_FALSE(PlayCounterSound(app, L""));
    EXPECT_LT(GetTickCount() - start, 5000u);
}

}  // namespace
