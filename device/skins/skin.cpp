/*
 * Reads a skin profile file lazily. Each picture, rectangle, font, colour and stacking flag is
 * read the first time it is asked for and cached until Clear empties every cache. The view, large
 * for up to four counters and small otherwise, picks the button key names and the profile section,
 * so a change of view clears the caches. SetCounterCount preloads the caches under a wait cursor,
 * and SelectFile switches the file and clears them. Missing entries give built-in defaults, null
 * or 0.
 */
#include "skins/skin.h"

#include <strsafe.h>

#include <climits>

#include "profile/profile_reader.h"
#include "shell/application.h"
#include "skins/image_decoder.h"

namespace {

constexpr int kTextChars = 256;  // file names: at most 255 characters
constexpr int kFaceChars = 32;  // font faces: at most 31 characters
constexpr int kNumberTextSize = 128;  // rectangles and colours: at most 127 characters
constexpr int kDefaultFontSize = 10;
constexpr int kDefaultFontWeight = 10;
constexpr BYTE kFontCharSet = 255;
// Horizontal inset of the default text rectangle inside its pane.
constexpr int kTextInset = 10;

// Key names of the panes by index in each view: four large, six small.
const char* const LargeButtonNames[] = {"BtnLarge1", "BtnLarge2", "BtnLarge3", "BtnLarge4"};
const char* const SmallButtonNames[] = {"BtnSmall1", "BtnSmall2", "BtnSmall3",
                                        "BtnSmall4", "BtnSmall5", "BtnSmall6"};

// Default pane rectangles: left, top, right, bottom.
const RECT kLargePaneDefaults[] = {
    {17, 18, 223, 73}, {17, 77, 223, 132}, {17, 136, 223, 191}, {17, 195, 223, 250}};
const RECT kSmallPaneDefaults[] = {{17, 19, 118, 93},   {122, 19, 223, 93},  {17, 97, 118, 171},
                                   {122, 97, 223, 171}, {17, 175, 118, 249}, {122, 175, 223, 249}};
const RECT kUndoRectDefault = {95, 253, 145, 268};

// Empty means "not read yet" for the cached rectangles. A rectangle that parses but is empty stays
// empty and is read again on each call.
bool IsEmptyRect(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Space, tab, newline, vertical tab, form feed and carriage return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%d": optional white space, an optional sign and at least one digit. Saturates.
bool ParseNumber(const char** text, int* value) {
    const char* p = *text;
    while (IsSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    // Magnitude never exceeds the limit, so magnitude * 10 cannot overflow: "99999999999" gives
    // INT_MAX and "-3000000000" gives INT_MIN. A sign without a digit fails, and *text is left
    // unchanged on failure.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit) magnitude = limit;
    }
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    *text = p;
    return true;
}

// count numbers, each but the last followed directly by a comma.
bool ParseNumberList(const char* text, int* numbers, int count) {
    for (int i = 0; i < count; ++i) {
        if (!ParseNumber(&text, &numbers[i])) return false;
        // White space may follow a comma but not come before it: "1, 2,3" parses, while "1 ,2"
        // fails. Text after the last number is ignored.
        if (i + 1 < count && *text++ != ',') return false;
    }
    return true;
}

// folder + name into path; false (and an empty path) when either is empty or it would not fit.
bool ComposePath(LPCWSTR folder, LPCWSTR name, LPWSTR path) {
    // Only an empty folder is rejected; the name is appended as given.
    if (folder[0] == L'\0' || FAILED(StringCchCopyW(path, MAX_PATH, folder)) ||
        FAILED(StringCchCatW(path, MAX_PATH, name))) {
        path[0] = L'\0';
        return false;
    }
    return true;
}

// Sets the wait cursor for the life of the object.
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor restores.
    WaitCursor() : previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous;
};

template <typename Handle>
void DeleteHandle(Handle* handle) {
    // The handle is nulled so that Clear can run again, as the destructor does, without deleting
    // twice.
    if (*handle != nullptr) DeleteObject(*handle);
    *handle = nullptr;
}

}  // namespace

// 4 counters give LargeView and 5 give SmallView; 0 gives LargeView.
SkinView SkinViewForCount(int count) { return count <= 4 ? LargeView : SmallView; }

bool ParseSkinRect(const char* text, RECT* rect) {
    int numbers[4];
    if (!ParseNumberList(text, numbers, 4)) return false;
    // The file gives top, left, bottom, right: "18,17,73,223" becomes left 17, top 18, right 223,
    // bottom 73.
    rect->top = numbers[0];
    rect->left = numbers[1];
    rect->bottom = numbers[2];
    rect->right = numbers[3];
    return true;
}

bool ParseSkinColor(const char* text, COLORREF* colour) {
    int numbers[3];
    if (!ParseNumberList(text, numbers, 3)) return false;
    // Unchecked: a number above 255 carries into the next component.
    *colour = static_cast<COLORREF>(static_cast<unsigned>(numbers[0]) * 65536u +
                                    static_cast<unsigned>(numbers[1]) * 256u +
                                    static_cast<unsigned>(numbers[2]));
    return true;
}

int SkinFontHeight(int size, int pixelsPerInch) {
    // A negative height asks CreateFontW for character height. Ten points at 96 pixels per inch
    // gives -960/72, truncated to -13.
    long long height = static_cast<long long>(size) * pixelsPerInch / -72;
    if (height > INT_MAX) return INT_MAX;
    if (height < INT_MIN) return INT_MIN;
    return static_cast<int>(height);
}

Skin::Skin(HWND frame, int count, Application& app) : frameWindow(frame), application(app) {
    WCHAR installPath[MAX_PATH];
    WCHAR skinsDir[MAX_PATH];
    WCHAR skinFile[MAX_PATH];
    application.GetInstallPath(installPath);
    application.GetSkinsDir(skinsDir);
    application.GetSkinFile(skinFile);
    // An overflowing folder is emptied, and ComposePath then rejects it, so filePath is empty too.
    bool folderFits = SUCCEEDED(StringCchCopyW(skinsFolder, MAX_PATH, installPath)) &&
                      SUCCEEDED(StringCchCatW(skinsFolder, MAX_PATH, skinsDir)) &&
                      SUCCEEDED(StringCchCatW(skinsFolder, MAX_PATH, L"\\"));
    if (!folderFits) skinsFolder[0] = L'\0';
    if (!ComposePath(skinsFolder, skinFile, filePath)) filePath[0] = L'\0';
    SetCounterCount(count);
}

Skin::~Skin() { Clear(); }

void Skin::SetCounterCount(int count) {
    SkinView newView = SkinViewForCount(count);
    // Only a change of view clears the caches. Preload then runs only when the caches were
    // cleared, because Clear sets reloadNeeded and Preload resets it.
    if (newView != view) {
        view = newView;
        Clear();
    }
    if (reloadNeeded) Preload(count);
}

void Skin::Preload(int count) {
    WaitCursor wait;
    // Each accessor is called for its caching effect alone. CounterRect is filled through
    // TextRect, and UndoRect is left to its first use.
    Background();
    for (int index = 0; index < count && index < kMaxSkinPanes; ++index) {
        ButtonFace(index);
        TextRect(index);
    }
    LockMarker();
    IncrementMarker();
    DecrementMarker();
    ActiveMarker();
    // The fonts need a DC for the display's pixels per inch; without the frame's DC they stay
    // unmade until asked for.
    if (HDC dc = GetDC(frameWindow)) {
        ValueFont(dc);
        NameFont(dc);
        ReleaseDC(frameWindow, dc);
    }
    ValueFontColor();
    NameFontColor();
    StackNameIcon();
    StackValueIcon();
    reloadNeeded = false;
}

void Skin::Clear() {
    // Handles are deleted and rectangles emptied so that every accessor reads the file again.
    for (int index = 0; index < kMaxSkinPanes; ++index) {
        DeleteHandle(&buttonFaces[index]);
        SetRectEmpty(&textRects[index]);
        SetRectEmpty(&paneRects[index]);
    }
    DeleteHandle(&lockMarker);
    DeleteHandle(&incrementMarker);
    DeleteHandle(&decrementMarker);
    DeleteHandle(&activeMarker);
    DeleteHandle(&background);
    DeleteHandle(&valueFont);
    DeleteHandle(&nameFont);
    SetRectEmpty(&undoRect);
    stackNameIconRead = false;
    stackValueIconRead = false;
    valueColorRead = false;
    nameColorRead = false;
    reloadNeeded = true;
}

void Skin::SelectFile(LPCWSTR name) {
    application.SetSkinFile(name);
    // A null name, or a path that does not fit, leaves no skin file. Clear then makes every
    // accessor read afresh.
    if (name == nullptr || !ComposePath(skinsFolder, name, filePath)) filePath[0] = L'\0';
    Clear();
}

LPCWSTR Skin::FileName() const {
    // The part after the last backslash, or the whole path when there is none.
    LPCWSTR slash = wcsrchr(filePath, L'\\');
    return slash != nullptr ? slash + 1 : filePath;
}

LPCSTR Skin::ButtonName(int index) const {
    if (index < 0) return nullptr;
    if (view == SmallView) return index < 6 ? SmallButtonNames[index] : nullptr;
    return index < 4 ? LargeButtonNames[index] : nullptr;
}

LPCSTR Skin::ViewSection() const { return view == LargeView ? "LargeView" : "SmallView"; }

HBITMAP Skin::Picture(HBITMAP* slot, LPCSTR key) {
    // A missing key or a file that does not decode leaves the slot null, so it is tried again on
    // the next call.
    if (*slot != nullptr) return *slot;
    WCHAR name[kTextChars];
    if (ReadProfileStringWide("Bitmaps", key, "", name, kTextChars, filePath) == 0) return nullptr;
    WCHAR path[MAX_PATH];
    // A picture whose path would not fit is not loaded.
    if (!ComposePath(skinsFolder, name, path)) return nullptr;
    DecodeImageFile(frameWindow, path, slot);
    return *slot;
}

HBITMAP Skin::Background() { return Picture(&background, "Background"); }

HBITMAP Skin::LockMarker() { return Picture(&lockMarker, "Lock"); }

HBITMAP Skin::IncrementMarker() { return Picture(&incrementMarker, "Increment"); }

HBITMAP Skin::DecrementMarker() { return Picture(&decrementMarker, "Decrement"); }

HBITMAP Skin::ActiveMarker() { return Picture(&activeMarker, "Active"); }

HBITMAP Skin::ButtonFace(int index) {
    LPCSTR key = ButtonName(index);
    // An index outside the current view's range gives null without reading the file.
    if (key == nullptr) return nullptr;
    return Picture(&buttonFaces[index], key);
}

bool Skin::ReadRect(LPCSTR section, LPCSTR key, RECT* rect) {
    char text[kNumberTextSize];
    if (ReadProfileString(section, key, "", text, kNumberTextSize, filePath) == 0) return false;
    return ParseSkinRect(text, rect);
}

RECT Skin::CounterRect(int index) {
    LPCSTR key = ButtonName(index);
    if (key == nullptr) return RECT{};
    // Frame coordinates, from the CounterRect section under the button's key, or the view's
    // default.
    RECT& rect = paneRects[index];
    if (IsEmptyRect(rect) && !ReadRect("CounterRect", key, &rect))
        rect = view == SmallView ? kSmallPaneDefaults[index] : kLargePaneDefaults[index];
    return rect;
}

RECT Skin::TextRect(int index) {
    LPCSTR key = ButtonName(index);
    if (key == nullptr) return RECT{};
    RECT& rect = textRects[index];
    if (IsEmptyRect(rect)) {
        RECT pane = CounterRect(index);
        if (!ReadRect("TextRect", key, &rect)) {
            rect = pane;
            rect.left += kTextInset;
            rect.right -= kTextInset;
        }
        // The result is relative to the pane's top-left. For pane {17,18,223,73} with no TextRect
        // entry, {27,18,213,73} becomes {10,0,196,55}.
        OffsetRect(&rect, -pane.left, -pane.top);
    }
    return rect;
}

RECT Skin::UndoRect() {
    if (IsEmptyRect(undoRect) && !ReadRect(ViewSection(), "UndoRect", &undoRect))
        undoRect = kUndoRectDefault;
    return undoRect;
}

int Skin::StackNameIcon() {
    if (!stackNameIconRead) {
        // Read once per Clear; 0 when the entry is missing.
        stackNameIcon = ReadProfileInt(ViewSection(), "StackNameIcon", 0, filePath);
        stackNameIconRead = true;
    }
    return stackNameIcon;
}

int Skin::StackValueIcon() {
    if (!stackValueIconRead) {
        stackValueIcon = ReadProfileInt(ViewSection(), "StackValueIcon", 0, filePath);
        stackValueIconRead = true;
    }
    return stackValueIcon;
}

HFONT Skin::MakeFont(HDC dc, LPCSTR faceKey, LPCSTR sizeKey, LPCSTR weightKey) {
    LPCSTR section = ViewSection();
    WCHAR face[kFaceChars];
    ReadProfileStringWide(section, faceKey, "Arial", face, kFaceChars, filePath);
    int size = ReadProfileInt(section, sizeKey, kDefaultFontSize, filePath);
    int weight = ReadProfileInt(section, weightKey, kDefaultFontWeight, filePath);
    // The pixels per inch come from the given DC, then the frame's DC, and are 96 when neither is
    // available.
    HDC screen = dc != nullptr ? dc : GetDC(frameWindow);
    int pixelsPerInch = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (dc == nullptr && screen != nullptr) ReleaseDC(frameWindow, screen);
    return CreateFontW(SkinFontHeight(size, pixelsPerInch), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                       kFontCharSet, 0, 0, 0, 0, face);
}

HFONT Skin::ValueFont(HDC dc) {
    if (valueFont == nullptr)
        valueFont = MakeFont(dc, "ValueFontName", "ValueFontSize", "ValueFontWeight");
    return valueFont;
}

HFONT Skin::NameFont(HDC dc) {
    if (nameFont == nullptr)
        nameFont = MakeFont(dc, "NameFontName", "NameFontSize", "NameFontWeight");
    return nameFont;
}

COLORREF Skin::ReadColor(LPCSTR key) {
    char text[kNumberTextSize];
    COLORREF colour = 0;
    // Black (0) when the entry is missing or does not parse as three numbers.
    if (ReadProfileString(ViewSection(), key, "", text, kNumberTextSize, filePath) == 0 ||
        !ParseSkinColor(text, &colour))
        return 0;
    return colour;
}

COLORREF Skin::ValueFontColor() {
    if (!valueColorRead) {
        valueColor = ReadColor("ValueFontColor");
        valueColorRead = true;
    }
    return valueColor;
}

COLORREF Skin::NameFontColor() {
    if (!nameColorRead) {
        nameColor = ReadColor("NameFontColor");
        nameColorRead = true;
    }
    return nameColor;
}
