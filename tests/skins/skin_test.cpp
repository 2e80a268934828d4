// The Skin object: folders, defaults, parsing, caches and their file reads, view changes and
// skin selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "skins/skin.h"
#include "skin_test_support.h"

namespace {

// EqualRect backs this operator so EXPECT_TRUE(a == b) works on RECT. Describe prints left, top,
// right, bottom for failure messages.
bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

LOGFONTW FontOf(HFONT font) {
    LOGFONTW info = {};
    GetObjectW(font, sizeof info, &info);
    return info;
}

// Names every picture, but gives pane rectangles only for BtnLarge1 and BtnSmall6 and a text
// rectangle only for BtnLarge1, so other panes fall back to defaults. NameFontSize is left empty
// on purpose, and the small view overrides only some keys.
const char kFullSkin[] =
    "[Skin]\r\nName=Test\r\n\r\n"
    "[Bitmaps]\r\nBackground=back.bmp\r\nLock=lock.bmp\r\nIncrement=up.bmp\r\n"
    "Decrement=down.bmp\r\nActive=active.bmp\r\n"
    "BtnLarge1=large.bmp\r\nBtnLarge2=large.bmp\r\nBtnLarge3=large.bmp\r\nBtnLarge4=large.bmp\r\n"
    "BtnSmall1=small.bmp\r\nBtnSmall2=small.bmp\r\nBtnSmall3=small.bmp\r\n"
    "BtnSmall4=small.bmp\r\nBtnSmall5=small.bmp\r\nBtnSmall6=small.bmp\r\n"
    "[CounterRect]\r\nBtnLarge1=20,10,70,230\r\nBtnSmall6=180,130,250,230\r\n"
    "[TextRect]\r\nBtnLarge1=25,30,65,200\r\n"
    "[LargeView]\r\nUndoRect=250, 90, 266, 150\r\nStackNameIcon=1\r\nStackValueIcon=2\r\n"
    "ValueFontName=Tahoma\r\nValueFontSize=12\r\nValueFontWeight=700\r\n"
    "ValueFontColor=255,0,0\r\nNameFontName=\"Courier New\"\r\nNameFontSize=\r\n"
    "NameFontWeight=400\r\nNameFontColor=0,0,255\r\n"
    "[SmallView]\r\nUndoRect=1,2,3,4\r\nValueFontSize=8\r\nValueFontColor=0,255,0\r\n";

class SkinTest : public ::testing::Test {
protected:
    // folder is declared before settings and frame, so its path exists when SetUp stores it as the
    // install path and creates the Skins folder in it.
    void SetUp() override {
        settings.Set(L"Path", folder.path);
        skins = folder.path + L"Skins\\";
        CreateDirectoryW(skins.c_str(), nullptr);
    }

    void WriteSkin(const std::wstring& name, const std::string& text) {
        folder.Write(L"Skins\\" + name, text);
    }

    // The sizes match the default panes: 223 - 17 = 206 by 73 - 18 = 55 for the large view, 118 -
    // 17 = 101 by 93 - 19 = 74 for the small one, and 240 by 268 for the background.
    void WritePictures() {
        folder.Write(L"Skins\\back.bmp", BmpBytes(240, 268, RGB(0, 0, 128), RGB(0, 0, 128)));
        folder.Write(L"Skins\\large.bmp", BmpBytes(206, 55, RGB(200, 220, 255), RGB(0, 0, 0)));
        folder.Write(L"Skins\\small.bmp", BmpBytes(101, 74, RGB(200, 220, 255), RGB(0, 0, 0)));
        folder.Write(L"Skins\\lock.bmp", BmpBytes(12, 14, RGB(90, 90, 90), RGB(255, 0, 255)));
        folder.Write(L"Skins\\up.bmp", BmpBytes(13, 13, RGB(0, 160, 0), RGB(255, 0, 255)));
        folder.Write(L"Skins\\down.bmp", BmpBytes(11, 13, RGB(160, 0, 0), RGB(255, 0, 255)));
        folder.Write(L"Skins\\active.bmp", BmpBytes(9, 9, RGB(255, 200, 0), RGB(255, 0, 255)));
    }

    // Every getter that a paint of count panes uses.
    static void PaintGetters(Skin& skin, int count, HDC dc) {
        skin.Background();
        for (int i = 0; i < count; ++i) {
            skin.ButtonFace(i);
            skin.CounterRect(i);
            skin.TextRect(i);
        }
        skin.LockMarker();
        skin.IncrementMarker();
        skin.DecrementMarker();
        skin.ActiveMarker();
        skin.ValueFont(dc);
        skin.NameFont(dc);
        skin.ValueFontColor();
        skin.NameFontColor();
        skin.StackNameIcon();
        skin.StackValueIcon();
    }

    TempFolder folder{L"skin"};
    TestApplication settings;
    TestWindow frame;
    std::wstring skins;
};

// The file gives top, left, bottom, right. "18,17,73,223" becomes left 17, top 18, right 223,
// bottom 73. Whitespace after a comma and trailing text are accepted; a space before a comma is
// not. Fewer than four numbers, an empty field or a letter fail. An oversized value ends up as
// 2147483647.
TEST(SkinFormat, Rectangles) {
    struct {
        const char* text;
        bool ok;
        RECT rect;  // left, top, right, bottom
    } cases[] = {
        {"18,17,73,223", true, {17, 18, 223, 73}},
        {"253,95,268,145", true, {95, 253, 145, 268}},
        {"253, 95, 268, 145", true, {95, 253, 145, 268}},
        {" 253,\t95,  268,\r\n145 px", true, {95, 253, 145, 268}},
        {"-1,+2,3,4", true, {2, -1, 4, 3}},
        {"253 ,95,268,145", false, {}},
        {"253,95,268", false, {}},
        {"253,95,268,", false, {}},
        {"a,1,2,3", false, {}},
        {"1,,2,3", false, {}},
        {"", false, {}},
        {"1,2,3,99999999999", true, {2, 1, 2147483647, 3}},
    };
    for (const auto& c : cases) {
        // Pre-filled with -9, so any field a successful parse leaves unset shows in the
        // comparison.
        RECT rect = {-9, -9, -9, -9};
        EXPECT_EQ(c.ok, ParseSkinRect(c.text, &rect)) << c.text;
        if (c.ok) {
            EXPECT_TRUE(rect == c.rect) << c.text << " gave " << Describe(rect);
        }
    }
}

// The order is blue, green, red: "10, 20, 30" gives RGB(30, 20, 10). Components are not masked: a
// red of 256 sets the lowest green bit, giving RGB(0, 1, 0).
TEST(SkinFormat, ColoursAreBlueGreenRed) {
    struct {
        const char* text;
        bool ok;
        COLORREF colour;
    } cases[] = {
        {"255,0,0", true, RGB(0, 0, 255)},
        {"0,0,255", true, RGB(255, 0, 0)},
        {"0,255,0", true, RGB(0, 255, 0)},
        {"10, 20, 30", true, RGB(30, 20, 10)},
        {"0,0,256", true, RGB(0, 1, 0)},
        {"1,2", false, 0},
        {"1 ,2,3", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        COLORREF colour = 0x12345678;
        EXPECT_EQ(c.ok, ParseSkinColor(c.text, &colour)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.colour, colour) << c.text;
        }
    }
}

TEST(SkinFormat, FontHeightsAndViews) {
    // The height is points times pixels per inch over 72, negated. 10 pt at 96 ppi is 13.3, giving
    // -13; 12 pt at 120 ppi gives -20. A negative size gives a positive height, and INT_MAX comes
    // out as INT_MIN.
    EXPECT_EQ(-13, SkinFontHeight(10, 96));
    EXPECT_EQ(-16, SkinFontHeight(12, 96));
    EXPECT_EQ(0, SkinFontHeight(0, 96));
    EXPECT_EQ(13, SkinFontHeight(-10, 96));
    EXPECT_EQ(-20, SkinFontHeight(12, 120));
    EXPECT_EQ(INT_MIN, SkinFontHeight(INT_MAX, 96));
    // Up to four counters use the large view; five and six use the small one.
    EXPECT_EQ(LargeView, SkinViewForCount(1));
    EXPECT_EQ(LargeView, SkinViewForCount(4));
    EXPECT_EQ(SmallView, SkinViewForCount(5));
    EXPECT_EQ(SmallView, SkinViewForCount(6));
}

// With no skin file, the four large panes are 206 by 55, stacked 59 apart from top 18. Their text
// rectangle is relative to the pane. Indexes past the count give a null name and an empty
// rectangle. The value font is Arial with weight 10 and character set 255.
TEST_F(SkinTest, MissingFileGivesEveryDefault) {
    Skin skin(frame.window, 4, settings.application);
    EXPECT_EQ(skins + L"water.ini", skin.FilePath());
    EXPECT_STREQ(L"water.ini", skin.FileName());
    EXPECT_EQ(LargeView, skin.View());
    const RECT large[] = {
        {17, 18, 223, 73}, {17, 77, 223, 132}, {17, 136, 223, 191}, {17, 195, 223, 250}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(skin.CounterRect(i) == large[i]) << i;
        RECT text = {10, 0, 196, 55};
        EXPECT_TRUE(skin.TextRect(i) == text) << Describe(skin.TextRect(i));
        EXPECT_EQ(nullptr, skin.ButtonFace(i));
    }
    EXPECT_STREQ("BtnLarge4", skin.ButtonName(3));
    EXPECT_EQ(nullptr, skin.ButtonName(4));
    RECT none = {};
    EXPECT_TRUE(skin.CounterRect(4) == none);
    RECT undo = {95, 253, 145, 268};
    EXPECT_TRUE(skin.UndoRect() == undo);
    EXPECT_EQ(nullptr, skin.Background());
    EXPECT_EQ(nullptr, skin.LockMarker());
    EXPECT_EQ(0u, skin.ValueFontColor());
    EXPECT_EQ(0, skin.StackValueIcon());
    HDC dc = GetDC(frame.window);
    LOGFONTW value = FontOf(skin.ValueFont(dc));
    EXPECT_STREQ(L"Arial", value.lfFaceName);
    EXPECT_EQ(SkinFontHeight(10, GetDeviceCaps(dc, LOGPIXELSY)), value.lfHeight);
    EXPECT_EQ(10, value.lfWeight);
    EXPECT_EQ(255, value.lfCharSet);
    ReleaseDC(frame.window, dc);

    // The small view has two columns of 101 by 74 panes, 105 apart across and 78 down.
    skin.SetCounterCount(6);
    const RECT small[] = {{17, 19, 118, 93},   {122, 19, 223, 93},  {17, 97, 118, 171},
                          {122, 97, 223, 171}, {17, 175, 118, 249}, {122, 175, 223, 249}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(skin.CounterRect(i) == small[i]) << i;
        RECT text = {10, 0, 91, 74};
        EXPECT_TRUE(skin.TextRect(i) == text) << Describe(skin.TextRect(i));
    }
    EXPECT_STREQ("BtnSmall6", skin.ButtonName(5));
}

TEST_F(SkinTest, ValuesOfAFullSkin) {
    WriteSkin(L"water.ini", kFullSkin);
    WritePictures();
    Skin skin(frame.window, 3, settings.application);
    RECT pane = {10, 20, 230, 70};
    EXPECT_TRUE(skin.CounterRect(0) == pane) << Describe(skin.CounterRect(0));
    // "20,10,70,230" gives the pane left 10, top 20, right 230, bottom 70.
    RECT text = {20, 5, 190, 45};  // 30,25,200,65 made relative to the pane at 10,20
    EXPECT_TRUE(skin.TextRect(0) == text) << Describe(skin.TextRect(0));
    // "250, 90, 266, 150" gives left 90, top 250, right 150, bottom 266. The colour "255,0,0" is
    // blue.
    RECT undo = {90, 250, 150, 266};
    EXPECT_TRUE(skin.UndoRect() == undo);
    EXPECT_EQ(1, skin.StackNameIcon());
    EXPECT_EQ(2, skin.StackValueIcon());
    EXPECT_EQ(RGB(0, 0, 255), skin.ValueFontColor());
    EXPECT_EQ(RGB(255, 0, 0), skin.NameFontColor());

    HDC dc = GetDC(frame.window);
    int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    LOGFONTW value = FontOf(skin.ValueFont(dc));
    EXPECT_STREQ(L"Tahoma", value.lfFaceName);
    EXPECT_EQ(SkinFontHeight(12, ppi), value.lfHeight);
    if (ppi == 96) {
        EXPECT_EQ(-16, value.lfHeight);
    }
    EXPECT_EQ(700, value.lfWeight);
    LOGFONTW name = FontOf(skin.NameFont(dc));
    EXPECT_STREQ(L"Courier New", name.lfFaceName);
    EXPECT_EQ(0, name.lfHeight);  // an empty size is 0, not 10
    EXPECT_EQ(400, name.lfWeight);
    ReleaseDC(frame.window, dc);

    SIZE back = BitmapSize(skin.Background());
    EXPECT_EQ(240, back.cx);
    EXPECT_EQ(268, back.cy);
    // Pane 2 uses BtnLarge3, which names the 206-pixel-wide large picture.
    SIZE face = BitmapSize(skin.ButtonFace(2));
    EXPECT_EQ(206, face.cx);
    SIZE lock = BitmapSize(skin.LockMarker());
    EXPECT_EQ(12, lock.cx);
    EXPECT_EQ(14, lock.cy);
    EXPECT_NE(nullptr, skin.IncrementMarker());
    EXPECT_NE(nullptr, skin.DecrementMarker());
    EXPECT_NE(nullptr, skin.ActiveMarker());
}

TEST_F(SkinTest, EachValueIsReadOncePerCacheLifetime) {
    WriteSkin(L"water.ini", kFullSkin);
    WritePictures();
    LookupLog log;
    Skin skin(frame.window, 3, settings.application);
    // The construction preloads three large panes: every key once, the undo rectangle not yet.
    EXPECT_EQ(1, log.Count("Bitmaps/Background"));
    for (const char* key : {"BtnLarge1", "BtnLarge2", "BtnLarge3"}) {
        EXPECT_EQ(1, log.Count(std::string("Bitmaps/") + key));
        EXPECT_EQ(1, log.Count(std::string("CounterRect/") + key));
        EXPECT_EQ(1, log.Count(std::string("TextRect/") + key));
    }
    EXPECT_EQ(0, log.Count("Bitmaps/BtnLarge4"));
    for (const char* key : {"Lock", "Increment", "Decrement", "Active"})
        EXPECT_EQ(1, log.Count(std::string("Bitmaps/") + key));
    for (const char* key :
         {"ValueFontName", "ValueFontSize", "ValueFontWeight", "ValueFontColor", "NameFontName",
          "NameFontSize", "NameFontWeight", "NameFontColor", "StackNameIcon", "StackValueIcon"})
        EXPECT_EQ(1, log.Count(std::string("LargeView/") + key)) << key;
    EXPECT_EQ(0, log.Count("LargeView/UndoRect"));
    EXPECT_EQ(24, log.Total());
    EXPECT_FALSE(skin.ReloadNeeded());

    // A paint after the preload reads nothing.
    log.Reset();
    HDC dc = GetDC(frame.window);
    for (int paint = 0; paint < 3; ++paint) PaintGetters(skin, 3, dc);
    ReleaseDC(frame.window, dc);
    EXPECT_EQ(0, log.Total());

    // The undo rectangle is read on its first use and cached, so two calls cost one read.
    skin.UndoRect();
    skin.UndoRect();
    EXPECT_EQ(1, log.Count("LargeView/UndoRect"));

    // Preload again without a Clear reads nothing either.
    log.Reset();
    skin.Preload(3);
    EXPECT_EQ(0, log.Total());

    // After a Clear every value is read once more, at its next use.
    skin.Clear();
    EXPECT_TRUE(skin.ReloadNeeded());
    EXPECT_EQ(0, log.Total());
    skin.Preload(3);
    EXPECT_EQ(24, log.Total());
}

TEST_F(SkinTest, MissingPicturesAndEmptyRectanglesAreLookedUpAgain) {
    WriteSkin(L"water.ini",
              "[Bitmaps]\nLock=absent.bmp\nActive=text.bmp\nBackground=\n"
              "[CounterRect]\nBtnLarge1=0,0,0,0\n[LargeView]\nUndoRect=5,5,5,5\n");
    folder.Write(L"Skins\\text.bmp", "this is not a picture");
    // The skin is built before the log, so only the reads below are counted. Missing, unreadable
    // or unnamed pictures and all-zero rectangles are not cached, so each of the three uses reads
    // them again.
    Skin skin(frame.window, 1, settings.application);
    LookupLog log;
    RECT none = {};
    for (int use = 0; use < 3; ++use) {
        EXPECT_EQ(nullptr, skin.LockMarker());
        EXPECT_EQ(nullptr, skin.ActiveMarker());
        EXPECT_EQ(nullptr, skin.Background());
        EXPECT_TRUE(skin.CounterRect(0) == none);
        RECT undo = skin.UndoRect();
        EXPECT_TRUE(IsRectEmpty(&undo));
    }
    EXPECT_EQ(3, log.Count("Bitmaps/Lock"));
    EXPECT_EQ(3, log.Count("Bitmaps/Active"));
    EXPECT_EQ(3, log.Count("Bitmaps/Background"));
    EXPECT_EQ(3, log.Count("CounterRect/BtnLarge1"));
    EXPECT_EQ(3, log.Count("LargeView/UndoRect"));
}

TEST_F(SkinTest, FourToFiveClearsAndPreloadsTheSmallViewFiveToSixKeeps) {
    WriteSkin(L"water.ini", kFullSkin);
    WritePictures();
    Skin skin(frame.window, 4, settings.application);
    EXPECT_EQ(LargeView, skin.View());
    HBITMAP largeFace = skin.ButtonFace(0);
    ASSERT_NE(nullptr, largeFace);
    EXPECT_EQ(206, BitmapSize(largeFace).cx);

    LookupLog log;
    // Going from four to five changes the view, so the caches are cleared. The preload reads the
    // five small panes and the SmallView keys, not BtnSmall6 or any large key, and reads the
    // background once more.
    skin.SetCounterCount(5);
    EXPECT_EQ(SmallView, skin.View());
    for (const char* key : {"BtnSmall1", "BtnSmall2", "BtnSmall3", "BtnSmall4", "BtnSmall5"}) {
        EXPECT_EQ(1, log.Count(std::string("Bitmaps/") + key)) << key;
        EXPECT_EQ(1, log.Count(std::string("TextRect/") + key)) << key;
    }
    EXPECT_EQ(0, log.Count("Bitmaps/BtnSmall6"));
    EXPECT_EQ(0, log.Count("Bitmaps/BtnLarge1"));
    EXPECT_EQ(1, log.Count("SmallView/ValueFontSize"));
    EXPECT_EQ(0, log.Count("LargeView/ValueFontSize"));
    EXPECT_EQ(1, log.Count("Bitmaps/Background"));
    EXPECT_EQ(101, BitmapSize(skin.ButtonFace(0)).cx);
    EXPECT_EQ(RGB(0, 255, 0), skin.ValueFontColor());
    // The small view's "1,2,3,4" gives left 2, top 1, right 4, bottom 3.
    RECT undo = {2, 1, 4, 3};
    EXPECT_TRUE(skin.UndoRect() == undo);

    log.Reset();
    HBITMAP firstSmall = skin.ButtonFace(0);
    // Five to six keeps the small view. Nothing is read during the change and the first face
    // handle survives, while the sixth pane is read on its first use: "180,130,250,230" gives left
    // 130, top 180, right 230, bottom 250.
    skin.SetCounterCount(6);
    EXPECT_EQ(0, log.Total());
    EXPECT_EQ(firstSmall, skin.ButtonFace(0));
    RECT sixth = {130, 180, 230, 250};
    EXPECT_TRUE(skin.CounterRect(5) == sixth);
    EXPECT_NE(nullptr, skin.ButtonFace(5));
    EXPECT_EQ(1, log.Count("Bitmaps/BtnSmall6"));
    EXPECT_EQ(1, log.Count("CounterRect/BtnSmall6"));

    // And back to four: the large view again, read anew.
    log.Reset();
    // Six to four returns to the large view, whose values are read again instead of coming from a
    // cache.
    skin.SetCounterCount(4);
    EXPECT_EQ(LargeView, skin.View());
    EXPECT_EQ(1, log.Count("Bitmaps/BtnLarge4"));
    EXPECT_EQ(206, BitmapSize(skin.ButtonFace(3)).cx);
}

TEST_F(SkinTest, SelectFileTakesEveryValueFromTheNewFile) {
    WriteSkin(L"water.ini", kFullSkin);
    WritePictures();
    // Picture names are relative to the Skins folder and may include a subfolder. other.ini leaves
    // out most keys, to show the defaults are used for them, not water.ini's values.
    WriteSkin(L"other.ini",
              "[Bitmaps]\nBackground=sub\\back2.bmp\nLock=lock2.bmp\n"
              "[LargeView]\nUndoRect=1,2,3,4\nValueFontName=Tahoma\nValueFontSize=20\n"
              "ValueFontColor=0,0,255\nStackNameIcon=7\n");
    CreateDirectoryW((skins + L"sub").c_str(), nullptr);
    folder.Write(L"Skins\\sub\\back2.bmp", BmpBytes(100, 50, RGB(1, 2, 3), RGB(1, 2, 3)));
    folder.Write(L"Skins\\lock2.bmp", BmpBytes(20, 21, RGB(1, 2, 3), RGB(1, 2, 3)));
    Skin skin(frame.window, 2, settings.application);
    // The undo rectangle and icon are cached from water.ini before the switch, so the checks after
    // it show those caches were emptied.
    skin.UndoRect();
    EXPECT_EQ(1, skin.StackNameIcon());

    // SelectFile also stores the new name in the SkinFile setting, read back below.
    skin.SelectFile(L"other.ini");
    EXPECT_EQ(skins + L"other.ini", skin.FilePath());
    EXPECT_STREQ(L"other.ini", skin.FileName());
    EXPECT_TRUE(skin.ReloadNeeded());
    wchar_t stored[MAX_PATH];
    settings.application.GetSkinFile(stored);
    EXPECT_STREQ(L"other.ini", stored);

    RECT undo = {2, 1, 4, 3};
    EXPECT_TRUE(skin.UndoRect() == undo);
    EXPECT_EQ(7, skin.StackNameIcon());
    // "0,0,255" in blue, green, red order is red.
    EXPECT_EQ(RGB(255, 0, 0), skin.ValueFontColor());
    EXPECT_EQ(100, BitmapSize(skin.Background()).cx);
    EXPECT_EQ(20, BitmapSize(skin.LockMarker()).cx);
    EXPECT_EQ(nullptr, skin.ButtonFace(0));
    RECT pane = {17, 18, 223, 73};
    EXPECT_TRUE(skin.CounterRect(0) == pane);
    HDC dc = GetDC(frame.window);
    EXPECT_EQ(SkinFontHeight(20, GetDeviceCaps(dc, LOGPIXELSY)),
              FontOf(skin.ValueFont(dc)).lfHeight);
    ReleaseDC(frame.window, dc);

    // Selecting the current skin again still empties the caches.
    LookupLog log;
    // The log starts after the earlier reads, so exactly one read here shows the reselect emptied
    // the cache.
    skin.SelectFile(L"other.ini");
    skin.UndoRect();
    EXPECT_EQ(1, log.Count("LargeView/UndoRect"));
}

TEST_F(SkinTest, PathWithoutTrailingBackslashIsConcatenated) {
    // The skins folder is built the same unseparated way as the other folders.
    settings.Set(L"Path", L"\\Storage\\Tally");
    Skin skin(frame.window, 1, settings.application);
    EXPECT_STREQ(L"\\Storage\\TallySkins\\", skin.SkinsFolder());
    EXPECT_STREQ(L"\\Storage\\TallySkins\\water.ini", skin.FilePath());
}

TEST_F(SkinTest, DefaultSettingsGiveTheInstallFolder) {
    // Deleting the key leaves every setting at its default.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, settings.key.c_str());
    Skin skin(frame.window, 1, settings.application);
    EXPECT_STREQ(L"\\Program Files\\Tallomat\\Skins\\", skin.SkinsFolder());
    EXPECT_STREQ(L"\\Program Files\\Tallomat\\Skins\\water.ini", skin.FilePath());
}

TEST_F(SkinTest, PathsThatDoNotFitAreRefusedNotCut) {
    // A skins folder of 250 characters: the skin file's path would need 259 + 1.
    std::wstring deep = folder.path;
    // Adds folders of up to 60 'd' characters, each created on disk, until the path is at least
    // 238 characters long. room is how many name characters still fit after the skins folder
    // within MAX_PATH - 1.
    while (deep.size() < 244 - 6) {
        deep += std::wstring(std::min<size_t>(60, 244 - 6 - deep.size()), L'd') + L"\\";
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    std::wstring skinsFolder = deep + L"Skins\\";
    CreateDirectoryW(skinsFolder.c_str(), nullptr);
    settings.Set(L"Path", deep);
    size_t room = MAX_PATH - 1 - skinsFolder.size();
    ASSERT_GT(room, 3u);

    // A skin name that fits, and a picture whose name would overrun: the cut name exists.
    std::wstring skinName = L"s.ini";
    // The Background name is four characters too long, and a file named by its first room
    // characters does exist. The picture must still fail to load, which shows the path is refused
    // rather than cut. Lock names exactly room characters and loads.
    std::string longPicture(room + 4, 'p');
    std::wstring cutPicture(room, L'p');
    folder.Write(
        skinsFolder.substr(folder.path.size()) + skinName,
        "[Bitmaps]\nBackground=" + longPicture + "\nLock=" + std::string(room, 'p') + "\n");
    folder.Write(skinsFolder.substr(folder.path.size()) + cutPicture,
                 BmpBytes(4, 4, RGB(1, 1, 1), RGB(1, 1, 1)));
    settings.Set(L"SkinFile", skinName);
    Skin skin(frame.window, 1, settings.application);
    EXPECT_EQ(skinsFolder, skin.SkinsFolder());
    EXPECT_EQ(skinsFolder + skinName, skin.FilePath());
    EXPECT_EQ(nullptr, skin.Background());
    EXPECT_NE(nullptr, skin.LockMarker());  // the exact name that fits does load

    // A skin file name that would overrun: no path at all rather than a shorter one.
    skin.SelectFile(std::wstring(room + 1, L'x').c_str());
    EXPECT_STREQ(L"", skin.FilePath());
    RECT pane = {17, 18, 223, 73};
    EXPECT_TRUE(skin.CounterRect(0) == pane);

    // A setting longer than a path gives its default folder.
    settings.Set(L"Path", std::wstring(300, L'x'));
    Skin defaulted(frame.window, 1, settings.application);
    EXPECT_STREQ(L"\\Program Files\\Tallomat\\Skins\\", defaulted.SkinsFolder());

    // A folder that would not fit with its name: no skins folder, no pictures.
    settings.Set(L"Path", std::wstring(255, L'x'));
    Skin refused(frame.window, 1, settings.application);
    EXPECT_STREQ(L"", refused.SkinsFolder());
    EXPECT_STREQ(L"", refused.FilePath());
}

TEST_F(SkinTest, ExtremeValuesStayWithinLimits) {
    // The extreme values are the int limits, a rectangle with right and bottom before left and
    // top, an oversized number, a negative weight, colour parts far above 255 and a 200-character
    // face name. The getters must still return usable results, the backwards pane is empty, and
    // the name is cut to 31 characters.
    WriteSkin(L"water.ini",
              "[CounterRect]\nBtnLarge1=-2147483648,-2147483648,2147483647,2147483647\n"
              "BtnLarge2=10,10,5,5\n[TextRect]\nBtnLarge1=99999999999,1,2,3\n"
              "[LargeView]\nValueFontSize=2147483647\nValueFontWeight=-5\n"
              "NameFontSize=-2147483648\nValueFontColor=99999,99999,99999\n"
              "ValueFontName=" +
                  std::string(200, 'F') + "\n");
    Skin skin(frame.window, 4, settings.application);
    HDC dc = GetDC(frame.window);
    EXPECT_NE(nullptr, skin.ValueFont(dc));
    EXPECT_NE(nullptr, skin.NameFont(dc));
    EXPECT_EQ(31u, wcslen(FontOf(skin.ValueFont(dc)).lfFaceName));
    ReleaseDC(frame.window, dc);
    skin.TextRect(0);
    RECT empty = skin.CounterRect(1);
    EXPECT_TRUE(IsRectEmpty(&empty));
    skin.ValueFontColor();
}

}  // namespace

namespace {

TEST_F(SkinTest, MutatedSkinFilesThroughEveryGetter) {
    WritePictures();
    // A fixed seed makes the generator produce the same 100 mutated files on every run. odd ends
    // with a null, and sizeof odd includes it, so null bytes can be written as well.
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFFF;
    };
    const std::string seed = kFullSkin;
    const char odd[] = {'[', ']', '=', ',', '"', '\'', ';', '\r', '\n', ' ', '\t', '-', '9', 8, 0};
    HDC dc = GetDC(frame.window);
    for (int round = 0; round < 100; ++round) {
        std::string text = seed;
        for (unsigned edits = 1 + next() % 12; edits > 0; --edits) {
            // at may equal the size, so insertions can append. Replacing and erasing check the
            // position first.
            size_t at = next() % (text.size() + 1);
            // Each edit replaces one character, inserts one, inserts a run of up to 299 copies of
            // one digit, or erases up to 29 characters.
            switch (next() % 4) {
            case 0:
                if (at < text.size()) text[at] = odd[next() % sizeof odd];
                break;
            case 1:
                text.insert(at, 1, odd[next() % sizeof odd]);
                break;
            case 2:
                text.insert(at, std::string(next() % 300, static_cast<char>('0' + next() % 10)));
                break;
            default:
                if (at < text.size()) text.erase(at, next() % 30);
                break;
            }
        }
        WriteSkin(L"water.ini", text);
        // The starting count cycles through 1 to 6, and the counts 6 then 2 make the view change
        // in both directions.
        Skin skin(frame.window, 1 + round % 6, settings.application);
        for (int count : {6, 2}) {
            skin.SetCounterCount(count);
            // All six panes are read even when only two exist, so the getters also run on indexes
            // past the count.
            PaintGetters(skin, 6, dc);
            skin.UndoRect();
            // Indexes below zero or past the last pane give a null face and empty rectangles
            // whatever the file holds.
            for (int index : {-1, 6, 7}) {
                RECT none = {};
                EXPECT_EQ(nullptr, skin.ButtonFace(index));
                EXPECT_TRUE(skin.CounterRect(index) == none);
                EXPECT_TRUE(skin.TextRect(index) == none);
            }
            EXPECT_LE(wcslen(FontOf(skin.NameFont(dc)).lfFaceName), 31u);
        }
    }
    ReleaseDC(frame.window, dc);
}

}  // namespace
