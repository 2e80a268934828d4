// The wizard framework: Next, Back, Cancel with the exit confirmation, and page placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "test_support.h"
#include "wizard_page.h"
#include "wizard_runner.h"

namespace {

// Captions the driver steps match on to tell which window is up; kExit is the caption of the exit
// confirmation box.
const char kLicence[] = "Software License Agreement";
const char kDestination[] = "Choose Destination Directory";
const char kFinish[] = "Finish Setup";
const char kExit[] = "Exit Setup";

// Runs pages built on the given templates (plain pages) over a real background window.
bool RunPages(const std::vector<WORD>& templates) {
    // The pointer vector is filled only after every page has been emplaced, because a later
    // emplace_back could reallocate pages and leave earlier addresses dangling.
    std::vector<WizardPage> pages;
    for (WORD id : templates) pages.emplace_back(id);
    std::vector<WizardPage*> pointers;
    for (auto& page : pages) pointers.push_back(&page);
    bool completed = false;
    // The runner is made and run inside the callback, so Run gets the owner window and instance
    // that RunInSetupWindow supplies; completed is captured by reference and read once
    // RunInSetupWindow has returned.
    RunInSetupWindow([&](HWND owner, HINSTANCE instance) {
        WizardRunner runner;
        // Run takes a page count and a raw array of page pointers; the tests treat true as
        // completed and false as cancelled.
        completed = runner.Run(instance, owner, static_cast<int>(pointers.size()), pointers.data());
    });
    return completed;
}

// Makes a step that waits for a window with this caption, presses the given button on it and
// returns true.
DriverStep Press(const char* caption, int button) {
    return {caption, [button](HWND dialog) {
                PressButton(dialog, button);
                return true;
            }};
}

// Checks that every queued step ran, then reports each message a step recorded as its own gtest
// failure, so the message shows in the output.
void ExpectNoFailures(const DialogDriver& driver) {
    EXPECT_TRUE(driver.AllStepsDone());
    for (const auto& failure : driver.Failures()) ADD_FAILURE() << failure;
}

// Three pages, so Next on the third one (Finish) ends the wizard.
const std::vector<WORD> kThreePages = {IDD_LICENCE, IDD_DESTINATION, IDD_FINISH};

// Licence, Next, Destination, Back, Licence, Next, Destination, Next, Finish, Next: five page
// windows are shown, so Seen holds 5 and the run completes.
TEST(WizardRunner, NextBackNextNextNextCompletesAfterFivePagesShown) {
    DialogDriver driver({Press(kLicence, IDOK), Press(kDestination, IDBACK), Press(kLicence, IDOK),
                         Press(kDestination, IDOK), Press(kFinish, IDOK)});
    EXPECT_TRUE(RunPages(kThreePages));
    ExpectNoFailures(driver);
    EXPECT_EQ(5u, driver.Seen().size());
}

// Back on the first page has nowhere to go; each of the two Back presses brings the licence page
// up again, and three Nexts still complete the run.
TEST(WizardRunner, BackOnTheFirstPageShowsItAgain) {
    // Each step acts on a new window: the first page is shown afresh after Back.
    DialogDriver driver({Press(kLicence, IDBACK), Press(kLicence, IDBACK), Press(kLicence, IDOK),
                         Press(kDestination, IDOK), Press(kFinish, IDOK)});
    EXPECT_TRUE(RunPages(kThreePages));
    ExpectNoFailures(driver);
}

// Every way of leaving a page other than Next and Back asks the exit confirmation; Resume keeps
// the page as it was, Exit Setup cancels the wizard.
TEST(WizardRunner, CancelEscapeNoAndCloseBoxAskBeforeExiting) {
    // Each entry is a label and a function that leaves the shown page that way; the loop plays the
    // same four-step script for each entry.
    const struct {
        const char* name;
        std::function<void(HWND page)> leave;
    } ways[] = {
        {"Cancel or No button", [](HWND page) { PressButton(page, IDCANCEL); }},
        {"Escape key",
         [](HWND page) {
             // The key goes to the focused control when there is one, since key messages go to the
             // focus window; the page is used when nothing has focus.
             HWND focus = GetFocus();
             PostMessageA(focus ? focus : page, WM_KEYDOWN, VK_ESCAPE, 0);
         }},
        {"close box", [](HWND page) { PostMessageA(page, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Set by the first step and read by the confirmation and the second page step, so every
        // lambda captures it by reference.
        HWND shownPage = nullptr;
        // The box must be owned by the page, offer Resume and Exit Setup with Resume as default,
        // and sit at a fixed offset from the page; then it presses answer (IDOK resumes, IDCANCEL
        // exits).
        auto confirmation = [&](int answer) {
            return DriverStep{kExit, [&, answer](HWND box) {
                                  if (GetWindow(box, GW_OWNER) != shownPage) StepFailed("owner");
                                  if (ItemText(box, IDOK) != "&Resume" ||
                                      ItemText(box, IDCANCEL) != "E&xit Setup") {
                                      StepFailed("confirmation buttons");
                                  }
                                  if (LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0)) != IDOK) {
                                      StepFailed("Resume is not the default button");
                                  }
                                  // 27,43 dialog units from the page, not centred (the
                                  // system measures from the page's client area or, under
                                  // Wine, from its window's corner).
                                  RECT place = {27, 43, 0, 0};
                                  // Converts 27,43 dialog units into pixels with the box's own
                                  // font, so the expected offset follows the font size.
                                  MapDialogRect(box, &place);
                                  POINT client = {0, 0};
                                  ClientToScreen(shownPage, &client);
                                  RECT pageRect;
                                  GetWindowRect(shownPage, &pageRect);
                                  RECT rect;
                                  GetWindowRect(box, &rect);
                                  // Example: with the page's client origin at 100,130 and place
                                  // mapped to 41,70, fromClient expects the box's corner at
                                  // 141,200.
                                  const bool fromClient = rect.left == client.x + place.left &&
                                                          rect.top == client.y + place.top;
                                  const bool fromCorner = rect.left == pageRect.left + place.left &&
                                                          rect.top == pageRect.top + place.top;
                                  if (!fromClient && !fromCorner) {
                                      StepFailed("confirmation at " + std::to_string(rect.left) +
                                                 "," + std::to_string(rect.top));
                                  }
                                  PressButton(box, answer);
                                  return true;
                              }};
        };
        DialogDriver driver({
            {kLicence,
             [&](HWND page) {
                 // The text is changed so that a freshly created page, as after Back, could be
                 // told apart from the kept one.
                 shownPage = page;
                 SetDlgItemTextA(page, IDC_LICENCE_TEXT, "scrolled to the end");
                 way.leave(page);
                 return true;
             }},
            confirmation(IDOK),
            {kLicence,
             [&](HWND page) {
                 // A different handle would mean the page was created again instead of kept; a
                 // disabled page would mean it was left blocked by the box.
                 if (page != shownPage || !IsWindowEnabled(page) ||
                     ItemText(page, IDC_LICENCE_TEXT) != "scrolled to the end") {
                     StepFailed("the page did not stay as it was after Resume");
                 }
                 way.leave(page);
                 return true;
             },
             true},
            confirmation(IDCANCEL),
        });
        // Exit Setup cancels, so Run returns false.
        EXPECT_FALSE(RunPages(kThreePages));
        ExpectNoFailures(driver);
    }
}

TEST(WizardRunner, TheNextPageTakesThePlaceAndSizeOfTheOneBefore) {
    RECT first = {};
    RECT moved = {};
    // The returned step compares the page's window rectangle with expected, then presses Next;
    // expected refers to moved itself, so it reads the value the first step stores, not the zeros
    // moved held when the list was built.
    auto expectAt = [&](const RECT& expected, const char* what) {
        return [&, what](HWND page) {
            RECT rect;
            GetWindowRect(page, &rect);
            if (!EqualRect(&rect, &expected)) StepFailed(what);
            PressButton(page, IDOK);
            return true;
        };
    };
    DialogDriver driver({
        {kLicence,
         [&](HWND page) {
             GetWindowRect(page, &first);
             // The user drags the page elsewhere.
             SetWindowPos(page, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             GetWindowRect(page, &moved);
             PressButton(page, IDOK);
             return true;
         }},
        {kFinish,
         [&](HWND page) {
             RECT rect;
             GetWindowRect(page, &rect);
             // Finish is the second page here, and it must open on the moved rectangle instead of
             // being centred again.
             if (!EqualRect(&rect, &moved)) StepFailed("second page not where the first was");
             PressButton(page, IDBACK);
             return true;
         }},
        {kLicence, expectAt(moved, "first page not kept in place after Back")},
        {kFinish, expectAt(moved, "last page not kept in place")},
    });
    // Two pages: Licence, Next, Finish, Back, Licence, Next, Finish, Next completes the run.
    EXPECT_TRUE(RunPages({IDD_LICENCE, IDD_FINISH}));
    ExpectNoFailures(driver);
    // The first page opened centred on the screen.
    EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2, (first.left + first.right) / 2, 2);
    EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2, (first.top + first.bottom) / 2, 2);
    // Finish's template is a unit taller than the licence page's: the first size carries on.
    EXPECT_EQ(first.bottom - first.top, moved.bottom - moved.top);
}

TEST(WizardRunner, APageThatCannotBeCreatedEndsTheWizardAsCancelled) {
    // An id that is expected to have no dialog template, so creating this page fails.
    constexpr WORD kNoSuchTemplate = 9999;
    DialogDriver driver({Press(kLicence, IDOK)});
    // The time bound checks that Run returns instead of hanging; the DWORD subtraction stays
    // correct across a tick wrap.
    const DWORD start = GetTickCount();
    EXPECT_FALSE(RunPages({IDD_LICENCE, kNoSuchTemplate, IDD_FINISH}));
    EXPECT_LT(GetTickCount() - start, 10000u);
    // Only one step is queued, so the licence page is the only page the driver presses before the
    // failure ends the run.
    ExpectNoFailures(driver);
    // A failure on the very first page also ends the run as cancelled.
    EXPECT_FALSE(RunPages({kNoSuchTemplate}));
}

}  // namespace
