// The current skin: its folder and file, and the pictures, rectangles, fonts, colours and flags
// read from it, each on first use and kept until the skin or the view changes.
#pragma once

#include <windows.h>

class Application;

// The layout of the operate panel: large for 1 to 4 counters, small for 5 or 6.
enum SkinView { LargeView = 1, SmallView = 2 };

constexpr int kMaxSkinPanes = 6;

// The view for a number of shown counters.
SkinView SkinViewForCount(int count);

// "top,left,bottom,right" as four integers, each comma right after its number; false unless all
// four are read.
bool ParseSkinRect(const char* text, RECT* rect);

// "first,second,third" as first * 65536 + second * 256 + third; false unless all three are read.
bool ParseSkinColor(const char* text, COLORREF* colour);

// Font height for a size in points at pixelsPerInch: size * pixelsPerInch / -72.
int SkinFontHeight(int size, int pixelsPerInch);

class Skin {
public:
    // Reads the folder settings of application and preloads the view for count counters.
    Skin(HWND frameWindow, int count, Application& application);
    virtual ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    void SetCounterCount(int count);
    void Preload(int count);
    void Clear();
    void SelectFile(LPCWSTR name);

    // Empty strings when the folder settings give a path that does not fit.
    LPCWSTR SkinsFolder() const { return skinsFolder; }
    LPCWSTR FilePath() const { return filePath; }
    LPCWSTR FileName() const;
    // The pane's key in the current view, or null for an index the view does not have.
    LPCSTR ButtonName(int index) const;

    HBITMAP Background();
    HBITMAP LockMarker();
    HBITMAP IncrementMarker();
    HBITMAP DecrementMarker();
    HBITMAP ActiveMarker();
    HBITMAP ButtonFace(int index);
    RECT CounterRect(int index);
    RECT TextRect(int index);
    RECT UndoRect();
    int StackNameIcon();
    int StackValueIcon();
    HFONT ValueFont(HDC dc);
    HFONT NameFont(HDC dc);
    COLORREF ValueFontColor();
    COLORREF NameFontColor();

    SkinView View() const { return static_cast<SkinView>(view); }
    bool ReloadNeeded() const { return reloadNeeded; }

private:
    HBITMAP Picture(HBITMAP* slot, LPCSTR key);
    LPCSTR ViewSection() const;
    bool ReadRect(LPCSTR section, LPCSTR key, RECT* rect);
    HFONT MakeFont(HDC dc, LPCSTR faceKey, LPCSTR sizeKey, LPCSTR weightKey);
    COLORREF ReadColor(LPCSTR key);

    int view = 0;
    HWND frameWindow;
    WCHAR skinsFolder[MAX_PATH] = {};
    WCHAR filePath[MAX_PATH] = {};
    HBITMAP lockMarker = nullptr;
    HBITMAP incrementMarker = nullptr;
    HBITMAP decrementMarker = nullptr;
    HBITMAP activeMarker = nullptr;
    HBITMAP background = nullptr;
    HBITMAP buttonFaces[kMaxSkinPanes] = {};
    RECT textRects[kMaxSkinPanes] = {};
    RECT paneRects[kMaxSkinPanes] = {};
    HFONT valueFont = nullptr;
    HFONT nameFont = nullptr;
    RECT undoRect = {};
    int stackNameIcon = 0;
    int stackValueIcon = 0;
    bool stackNameIconRead = false;
    bool stackValueIconRead = false;
    bool valueColorRead = false;
    bool nameColorRead = false;
    COLORREF valueColor = 0;
    COLORREF nameColor = 0;
    Application& application;
    bool reloadNeeded = true;
};
