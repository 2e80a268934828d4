/*
 * Counter pane windows. CreatePane passes host, skin, undo record and index to OnCreate through
 * the creation parameter; OnCreate reads the counter from the store, decodes its picture and
 * claims its hardware button. Taps, keys, the hardware character and context-menu commands all
 * lead to SetValue, SetLocked, Reset, Delete or EditProperties, which write the store, feed the
 * undo record and repaint. Painting keeps two off-screen surfaces: a layers bitmap with everything
 * but the value, and a canvas where the layers and the value are joined before a single copy to
 * the screen. Delete and EditProperties end with the host rebuilding the view, which destroys this
 * pane.
 */
#include "skins/counter_pane.h"

#include <strsafe.h>

#include <cwchar>

#include "counters/counter_clipboard.h"
#include "counters/counter_history.h"
#include "counters/undo_record.h"
#include "pocketpc/aygshell.h"
#include "pocketpc/image_decompress.h"
#include "resource.h"
#include "shell/application.h"
#include "shell/save_failure.h"
#include "skins/counter_sound.h"
#include "skins/image_decoder.h"
#include "skins/pane_host.h"
#include "skins/skin.h"
#include "views/counter_history_dialog.h"
#include "views/counter_properties_dialog.h"

namespace {
const wchar_t kPaneTitle[] = L"Counter";
// Width and height of the corner ellipse of the plain rounded rectangle drawn when there is no
// face.
const int kCornerEllipse = 5;
// Gap between the active marker and the value, and between a side-by-side picture and the name.
const int kMarkerGap = 5;
// Space kept between the end of the name and the value's box.
const int kNameGap = 10;
// Distance of the state marker from the bottom-right corner of the text rectangle.
const int kStateMarkerInset = 2;

// Bit 30 of a key message's data: the key was already down, the message is a repeat.
const LPARAM kKeyWasDown = 0x40000000;

// The creation parameter of a pane's window.
struct PaneStart {
    PaneHost* host;
    Skin* skin;
    UndoRecord* undo;
    int index;
};

// A bitmap that GetObjectW cannot describe gives 0 by 0, because info starts zeroed.
SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// Eight characters hold any clamped value: "-9999" is five plus the terminator.
void FormatValue(int value, wchar_t text[8]) { StringCchPrintfW(text, 8, L"%d", value); }
}  // namespace

// Counts the sign as a character: -12 gives 3, 999 gives 3 and 1000 gives 4. SetValue uses it to
// tell when the value changes width.
int PrintedLength(int value) {
    wchar_t text[16];
    StringCchPrintfW(text, 16, L"%d", value);
    return static_cast<int>(wcslen(text));
}

int CountStep(const CounterRecord& counter) { return counter.action > 0 ? 1 : -1; }

// The rectangle comes from the skin in the frame's coordinates. start lives on this stack only for
// the Create call, so OnCreate copies its fields during WM_CREATE instead of keeping the pointer.
// A -1 from OnCreate makes Create give null.
CounterPane* CounterPane::CreatePane(PaneHost* host, Skin* skin, UndoRecord* undo,
                                     HINSTANCE instance, HWND parent, int index) {
    RECT r = skin->CounterRect(index);
    PaneStart start = {host, skin, undo, index};
    return static_cast<CounterPane*>(TheCounterPaneClass.Create(
        0, kPaneTitle, WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
        parent, nullptr, instance, &start));
}

// Undoes what OnCreate and painting acquired: the hardware button's association, the decoded
// picture and the off-screen surfaces.
CounterPane::~CounterPane() {
    if (counter.hardwareKey != 0) SHSetAppKeyWndAssoc(counter.hardwareKey, nullptr);
    if (image) DeleteObject(image);
    ReleaseSurfaces();
}

int CounterPane::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    const auto* start = static_cast<const PaneStart*>(create->lpCreateParams);
    host = start->host;
    skin = start->skin;
    undo = start->undo;
    index = start->index;
    // The store changed since it was counted: no pane for a counter that is not there.
    if (ReadCounterAt(static_cast<WORD>(index), &counter, &counterId) != 0) return -1;
    WindowBase::OnCreate(hwnd, create);
    WCHAR path[MAX_PATH];
    Application* program = TheApplication();
    // The picture path is the images folder plus the counter's image name. Any failed step, or a
    // file that does not decode, leaves image null and the pane draws without a picture.
    if (counter.image[0] != L'\0' && program && program->GetImagesFolder(path) &&
        SUCCEEDED(StringCchCatW(path, MAX_PATH, counter.image)))
        DecodeImageFile(window, path, &image);
    // Routes the counter's hardware button to this window, where it arrives in OnChar; the
    // destructor gives it back.
    if (counter.hardwareKey != 0) SHSetAppKeyWndAssoc(counter.hardwareKey, window);
    return 0;
}

void CounterPane::DrawPicture(HDC dc, HDC memory, HBITMAP picture, int x, int y) {
    SIZE size = SizeOf(picture);
    // A bitmap can be selected into only one DC at a time, so the previous bitmap is put back
    // afterwards. If the selection fails, nothing is drawn.
    HGDIOBJ previous = SelectObject(memory, picture);
    if (!previous) return;
    // The picture's own top-left pixel gives the transparent colour.
    COLORREF key = GetPixel(memory, 0, 0);
    TransparentImage(dc, x, y, size.cx, size.cy, memory, 0, 0, size.cx, size.cy, key);
    SelectObject(memory, previous);
}

LRESULT CounterPane::OnPaint() {
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(window, &paint);
    RECT k;
    GetClientRect(window, &k);
    // The layers that do not change with the value are kept drawn; a paint copies them, draws
    // the value over them and copies the result to the screen in one step: one transfer to the
    // display, and no half-drawn pane on the way.
    if (PrepareSurfaces(screen, k)) {
        const RECT valueBox = MeasureValue(canvasDC);
        const bool focused = GetFocus() == window;
        // Layers are redrawn when they are invalid (new surfaces or ForgetLayers), when focus
        // changed (the active marker) or when the value's box moved. For example, 99 to 100 widens
        // the box, and the marker and name placed around it must shift.
        if (!layersValid || focused != layersFocused || !EqualRect(&valueBox, &layersValueBox)) {
            DrawLayers(layersDC, k, valueBox);
            layersValid = true;
            layersFocused = focused;
            layersValueBox = valueBox;
        }
        BitBlt(canvasDC, 0, 0, k.right, k.bottom, layersDC, 0, 0, SRCCOPY);
        DrawValue(canvasDC);
        BitBlt(screen, 0, 0, k.right, k.bottom, canvasDC, 0, 0, SRCCOPY);
    } else {
        DrawLayers(screen, k, MeasureValue(screen));
        DrawValue(screen);
    }
    EndPaint(window, &paint);
    return 0;
}

bool CounterPane::PrepareSurfaces(HDC screen, const RECT& k) {
    // k comes from GetClientRect, so right and bottom are the width and height. The surfaces are
    // reused while these are unchanged.
    if (layersDC && surfaceSize.cx == k.right && surfaceSize.cy == k.bottom) return true;
    ReleaseSurfaces();
    layersDC = CreateCompatibleDC(screen);
    canvasDC = CreateCompatibleDC(screen);
    layersBitmap = CreateCompatibleBitmap(screen, k.right, k.bottom);
    canvasBitmap = CreateCompatibleBitmap(screen, k.right, k.bottom);
    // Any single failure releases everything made so far and falls back to direct painting.
    if (!layersDC || !canvasDC || !layersBitmap || !canvasBitmap) {
        ReleaseSurfaces();
        return false;
    }
    oldLayersBitmap = SelectObject(layersDC, layersBitmap);
    oldCanvasBitmap = SelectObject(canvasDC, canvasBitmap);
    surfaceSize = SIZE{k.right, k.bottom};
    // New surfaces hold nothing yet, so the next paint must draw the layers.
    layersValid = false;
    return true;
}

void CounterPane::ReleaseSurfaces() {
    // The original bitmaps are selected back before deletion, because a bitmap still selected into
    // a DC cannot be deleted. Every step checks its handle, so this is also fine when nothing was
    // ever made.
    if (layersDC && oldLayersBitmap) SelectObject(layersDC, oldLayersBitmap);
    if (canvasDC && oldCanvasBitmap) SelectObject(canvasDC, oldCanvasBitmap);
    if (layersBitmap) DeleteObject(layersBitmap);
    if (canvasBitmap) DeleteObject(canvasBitmap);
    if (layersDC) DeleteDC(layersDC);
    if (canvasDC) DeleteDC(canvasDC);
    layersDC = canvasDC = nullptr;
    layersBitmap = canvasBitmap = nullptr;
    oldLayersBitmap = oldCanvasBitmap = nullptr;
    surfaceSize = SIZE{0, 0};
    layersValid = false;
}

void CounterPane::ForgetLayers() {
    layersValid = false;
    // FALSE: there is no background erase, since the paint covers the whole client area.
    InvalidateRect(window, nullptr, FALSE);
}

RECT CounterPane::MeasureValue(HDC dc) {
    wchar_t value[8];
    FormatValue(counter.value, value);
    HGDIOBJ oldFont = SelectObject(dc, skin->ValueFont(dc));
    // Where the value lies: measured, then placed as drawn, at the right, centred in height.
    RECT t = skin->TextRect(index);
    RECT v = t;
    // DT_CALCRECT keeps the top-left corner of t and sets the size. The offset then moves the box
    // to t's right edge and centres it. For t = {10,0,90,40} and text 30 by 16, the box
    // {10,0,40,16} moves by 50 and 12 to {60,12,90,28}.
    DrawTextW(dc, value, -1, &v, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
    OffsetRect(&v, t.right - v.right, (t.bottom - t.top - (v.bottom - v.top)) / 2);
    SelectObject(dc, oldFont);
    return v;
}

void CounterPane::DrawValue(HDC dc) {
    wchar_t value[8];
    FormatValue(counter.value, value);
    HGDIOBJ oldFont = SelectObject(dc, skin->ValueFont(dc));
    // Over a face the value is drawn transparent; over the plain rectangle, on its own box.
    SetBkMode(dc, skin->ButtonFace(index) ? TRANSPARENT : OPAQUE);
    SetTextColor(dc, skin->ValueFontColor());
    RECT box = skin->TextRect(index);
    DrawTextW(dc, value, -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
}

// One memory DC serves every picture. If it cannot be made, only the white rounded rectangle and
// the name are drawn.
void CounterPane::DrawLayers(HDC dc, const RECT& k, const RECT& valueBox) {
    RECT t = skin->TextRect(index);
    HDC memory = CreateCompatibleDC(dc);
    // The name font selected below is replaced by the dc's previous font at the end.
    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);

    // Face, or a rounded rectangle over the frame's background.
    HBITMAP face = memory ? skin->ButtonFace(index) : nullptr;
    HGDIOBJ previous = face ? SelectObject(memory, face) : nullptr;
    if (previous) {
        BitBlt(dc, k.left, k.top, k.right - k.left, k.bottom - k.top, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        SetBkMode(dc, TRANSPARENT);
    } else {
        // The corners outside the rounded rectangle show the frame's background.
        HBITMAP background = memory ? skin->Background() : nullptr;
        HGDIOBJ before = background ? SelectObject(memory, background) : nullptr;
        if (before) {
            RECT place = skin->CounterRect(index);
            BitBlt(dc, k.left, k.top, k.right - k.left, k.bottom - k.top, memory, place.left,
                   place.top, SRCCOPY);
            SelectObject(memory, before);
        } else {
            FillRect(dc, &k, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        RoundRect(dc, k.left, k.top, k.right, k.bottom, kCornerEllipse, kCornerEllipse);
    }

    // The value's box; the value itself is drawn over the layers.
    RECT v = valueBox;

    // "Active" marker on the focused pane.
    HBITMAP active = skin->ActiveMarker();
    if (GetFocus() == window && active && memory) {
        SIZE size = SizeOf(active);
        // With StackValueIcon the marker sits at the top-right of the text rectangle. Otherwise it
        // sits left of the value, and v grows by the marker's width so the name clears both.
        if (skin->StackValueIcon() != 0) {
            DrawPicture(dc, memory, active, t.right - size.cx, t.top);
        } else {
            v.left -= size.cx;
            DrawPicture(dc, memory, active, v.left - kMarkerGap,
                        t.top + (t.bottom - t.top - size.cy) / 2);
        }
    }

    RECT n = t;
    // Measured only for the name's height, which the stacked layout needs. This also leaves the
    // name font and colour selected for the drawing below.
    if (counter.showName) {
        SelectObject(dc, skin->NameFont(dc));
        SetTextColor(dc, skin->NameFontColor());
        DrawTextW(dc, counter.name, -1, &n, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    }

    // Image, beside the name or above it.
    const bool stackName = skin->StackNameIcon() != 0;
    bool imageDrawn = false;
    int imageBottom = 0;
    int imageRight = 0;
    if (image && memory) {
        SIZE size = SizeOf(image);
        // Stacked, the picture and the name are centred together. For a text height of 60, a name
        // 14 high and a picture 32 high, y is top + 7 and the name starts at top + 39.
        const int y = stackName && counter.showName
                          ? t.top + (t.bottom - t.top - (n.bottom - n.top) - size.cy) / 2
                          : t.top + (t.bottom - size.cy - t.top) / 2;
        DrawPicture(dc, memory, image, t.left, y);
        imageDrawn = true;
        imageBottom = y + size.cy;
        imageRight = t.left + size.cx;
    }

    if (counter.showName) {
        RECT name = t;
        UINT format = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
        if (imageDrawn && stackName) {
            // Below a stacked picture the name takes a single line, centred in the remaining
            // height.
            name.top = imageBottom;
            format = DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
        } else if (imageDrawn) {
            name.left = imageRight + kMarkerGap;
        }
        // The name gives way to the value only where the two share rows.
        if (name.top < v.bottom && v.top < name.bottom) name.right = v.left - kNameGap;
        DrawTextW(dc, counter.name, -1, &name, format);
    }

    // State marker: locked, counting up or counting down.
    if (memory) {
        // Locked takes precedence over direction; the direction follows the same test as
        // CountStep.
        HBITMAP marker = counter.locked       ? skin->LockMarker()
                         : counter.action > 0 ? skin->IncrementMarker()
                                              : skin->DecrementMarker();
        if (marker) {
            SIZE size = SizeOf(marker);
            DrawPicture(dc, memory, marker, t.right - size.cx - kStateMarkerInset,
                        t.bottom - size.cy - kStateMarkerInset);
        }
    }

    SelectObject(dc, oldFont);
    if (memory) DeleteDC(memory);
}

DWORD CounterPane::SetValue(int requested) {
    // The request is cut to 16 bits before clamping, so a request beyond SHORT wraps first: 70000
    // becomes 4464. Within SHORT, 10000 clamps to 9999.
    int value = static_cast<SHORT>(requested);
    if (value < kMinCounterValue) value = kMinCounterValue;
    if (value > kMaxCounterValue) value = kMaxCounterValue;
    const SHORT old = counter.value;
    DWORD result = 0;
    // The undo record is set first: a message about a failed write may let other input run.
    undo->RecordValue(counterId, old);
    // A locked counter keeps its value, and 0 is returned.
    if (value != old && !counter.locked) {
        counter.value = static_cast<SHORT>(value);
        result = WriteCounterValue(counterId, counter);
        if (result != 0) {
            // The value in memory goes back to the stored one, so the display keeps matching the
            // store.
            counter.value = old;
            NoteWrite(result);
            return result;
        }
        NoteWrite(0);
        RecordCounterChange(counterId, old, counter.value);  // durable with the next flush
        // Erasing is asked for only when the number of characters changes: 99 to 100 erases, 41 to
        // 42 does not.
        InvalidateRect(window, nullptr, PrintedLength(old) != PrintedLength(value));
        Application* program = TheApplication();
        if (counter.sound[0] != L'\0' && counter.soundOn && program) {
            // The new value is on the screen before the sound holds the thread.
            UpdateWindow(window);
            PlayCounterSound(*program, counter.sound);
        }
    }
    return result;
}

void CounterPane::NoteWrite(DWORD error) {
    if (error == 0)
        NoteCounterSaved();
    else
        TellCounterNotSavedOnce(GetAncestor(window, GA_ROOT), counter.name);
}

DWORD CounterPane::Reset() { return SetValue(counter.resetValue); }

DWORD CounterPane::SetLocked(bool locked) {
    // Locking is not recorded for undo. The old flag comes back when the write fails.
    const BOOL before = counter.locked;
    counter.locked = locked;
    DWORD result = WriteCounterFlags(counterId, counter);
    if (result != 0) counter.locked = before;
    NoteWrite(result);
    // The state marker is part of the layers, so they are redrawn whether or not the write
    // succeeded.
    ForgetLayers();
    return result;
}

BOOL CounterPane::Delete() {
    // The record and the history are captured before deletion, so undo can restore both. They are
    // recorded only once DeleteCounter succeeds.
    CounterSnapshot before;
    before.id = counterId;
    before.present = true;
    before.record = counter;
    ReadCounterHistory(counterId, &before.history);  // deleted with the counter
    BOOL result = DeleteCounter(counterId);
    if (result) {
        undo->RecordCounters({before});
    } else {
        // The error code reported is whatever GetLastError holds after DeleteCounter.
        NoteWrite(GetLastError());
        return FALSE;
    }
    // Destroys this pane with the others.
    host->RebuildView();
    return result;
}

void CounterPane::EditProperties(bool isNew) {
    {
        CounterPropertiesDialog dialog(&counter, counterId, isNew ? TRUE : FALSE);
        dialog.undo = undo;
        dialog.DoModal(instance, window, 0);
    }
    // Destroys this pane with the others.
    host->RebuildView();
}

void CounterPane::TakeFocus() {
    // The pane that loses focus repaints in OnKillFocus; this one repaints so its active marker
    // appears.
    if (GetFocus() == window) return;
    SetFocus(window);
    host->RememberFocusedCounter();
    InvalidateRect(window, nullptr, FALSE);
}

void CounterPane::OnLButtonDown(int x, int y, UINT) {
    SHRGINFO gesture = {sizeof gesture, window, {x, y}, SHRG_RETURNCMD};
    // With SHRG_RETURNCMD, a tap-and-hold gives GN_CONTEXTMENU; any other press counts as a tap.
    if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU) {
        // The locked menu is shown for a locked counter. A chosen item comes back to this window
        // as WM_COMMAND, handled by OnCommand.
        HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(counter.locked ? IDR_LOCKED_COUNTER_MENU
                                                                         : IDR_COUNTER_MENU));
        if (HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr) {
            // At the press point, in screen coordinates.
            POINT at = {x, y};
            ClientToScreen(window, &at);
            TrackPopupMenuEx(popup, TPM_VERTICAL, at.x, at.y, window, nullptr);
        }
        // The menu is loaded for each press; DestroyMenu also frees its submenus.
        if (menu) DestroyMenu(menu);
    } else {
        SetValue(counter.value + CountStep(counter));
    }
    TakeFocus();
}

LRESULT CounterPane::OnCommand(HWND, WORD id, WORD) {
    switch (id) {
    case IDM_PROPERTIES:
        EditProperties(false);
        break;
    case IDM_LOCK:
        SetLocked(true);
        break;
    case IDM_RESET:
        Reset();
        break;
    case IDM_UNLOCK:
        SetLocked(false);
        break;
    case IDM_COPY:
        CopyCounterLine(window, counter, false);
        break;
    case IDM_DELETE:
        Delete();
        break;
    case IDM_HISTORY: {
        CounterHistoryDialog history(counterId, counter.name);
        history.DoModal(instance, window, 0);
        break;
    }
    default:
        break;
    }
    return 0;
}

void CounterPane::OnKeyDown(WPARAM key, LPARAM) {
    switch (key) {
    case VK_RETURN:
        // Enter counts in the counter's direction. Up and Down ignore the direction, and SetValue
        // clamps at the limits.
        SetValue(counter.value + CountStep(counter));
        break;
    case VK_UP:
        SetValue(counter.value + 1);
        break;
    case VK_DOWN:
        SetValue(counter.value - 1);
        break;
    case VK_LEFT:
        host->FocusNeighbourPane(false);
        break;
    case VK_RIGHT:
        host->FocusNeighbourPane(true);
        break;
    default:
        break;
    }
}

void CounterPane::OnChar(WPARAM character, LPARAM keyData) {
    // Any character other than this counter's hardware key code is ignored.
    if (counter.hardwareKey == 0 || character != counter.hardwareKey) return;
    // A button held down counts once.
    if (keyData & kKeyWasDown) return;
    TakeFocus();
    SetValue(counter.value + CountStep(counter));
}

// The changed focus no longer matches layersFocused, so the repaint redraws the layers without the
// active marker.
void CounterPane::OnKillFocus(HWND) { InvalidateRect(window, nullptr, FALSE); }

CounterPaneClassInfo::CounterPaneClassInfo(LPCWSTR className, WNDPROC windowProc)
    : WindowClassInfo(className, windowProc) {}

// DispatchToObject calls this on WM_CREATE and deletes the object after WM_DESTROY.
WindowBase* CounterPaneClassInfo::CreateObject() { return new CounterPane; }
