// Lookup rules of the profile reader, each case read from memory and from a file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "profile/profile_reader.h"
#include "profile/profile_steps.h"
#include "profile/test_files.h"

namespace {

struct LookupCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;  // the value, or the default "dflt"
    DWORD result;
};

// The 300 bytes are 255 of filler, 5 of "Name=" and 40 of 'v', so cutting the line into 255-byte
// pieces makes the second piece exactly "Name=" followed by the 40 'v' bytes.
std::string Line300() {
    // 255 bytes of filler, then a key that lands on the second piece of the line.
    return std::string(255, 'x') + "Name=" + std::string(40, 'v');
}

// Each entry is run twice by LookupTest, once from memory and once from a file, so its value and
// count must hold for both sources. With bare LF, an empty line ends both the section and the
// search for it. With CRLF, a blank line still holds its CR, so it is not empty and the search
// goes on. After exactly 255 bytes, the line feed reads as a line of its own and is empty. The NUL
// case gives its length of 19 explicitly; otherwise the literal would be cut at the NUL.
const LookupCase kLookupCases[] = {
    {"plain", "[Skin]\nName=Water\n", "Skin", "Name", "Water", 5},
    {"section names are case-sensitive", "[Skin]\nName=Water\n", "skin", "Name", "dflt", 4},
    {"key names are case-sensitive", "[Skin]\nName=Water\n", "Skin", "name", "dflt", 4},
    {"space before the bracket: no header", " [Skin]\nName=Water\n", "Skin", "Name", "dflt", 4},
    {"tab before the bracket: no header", "\t[Skin]\nName=Water\n", "Skin", "Name", "dflt", 4},
    {"backspaces before the bracket are skipped", "\b\b[Skin]\nName=Water\n", "Skin", "Name",
     "Water", 5},
    {"text after the bracket is ignored", "[Skin] old ]\nName=Water\n", "Skin", "Name", "Water", 5},
    {"spaces inside the brackets count", "[ Skin ]\nName=Water\n", "Skin", "Name", "dflt", 4},
    {"no closing bracket: no header", "[Skin\nName=Water\n", "Skin", "Name", "dflt", 4},
    {"spaces around equals and at the end", "[Skin]\nName = Water \n", "Skin", "Name", "Water", 5},
    {"tabs around equals: value keeps its tab", "[Skin]\nName\t=\tWater\n", "Skin", "Name",
     "\tWater", 6},
    {"trailing tab stays in the value", "[Skin]\nName=Water\t\n", "Skin", "Name", "Water\t", 6},
    {"leading space is part of the key", "[Skin]\n Name=Water\n", "Skin", "Name", "dflt", 4},
    {"comment never matches", "[Skin]\n;Name=Old\nName=New\n", "Skin", "Name", "New", 3},
    {"comment alone", "[Skin]\n;Name=Old\n", "Skin", "Name", "dflt", 4},
    {"first equals splits", "[Skin]\nName=a=b\n", "Skin", "Name", "a=b", 3},
    {"line without equals is skipped", "[Skin]\nName\nName=W\n", "Skin", "Name", "W", 1},
    {"double quotes", "[Skin]\nName=\"Water\"\n", "Skin", "Name", "Water", 5},
    {"quotes keep inner spaces", "[Skin]\nName=\" a b \"\n", "Skin", "Name", " a b ", 5},
    {"text after the closing quote is dropped", "[Skin]\nName='Wa' ter\n", "Skin", "Name", "Wa", 2},
    {"single quote without a partner", "[Skin]\nName='Water\n", "Skin", "Name", "'Water", 6},
    {"three double quotes: first to last", "[Skin]\nName=\"a\"b\"\n", "Skin", "Name", "a\"b", 3},
    {"mixed quotes are not a pair", "[Skin]\nName=\"Water'\n", "Skin", "Name", "\"Water'", 7},
    {"backspaces before a quote", "[Skin]\nName=\b\"W\"\n", "Skin", "Name", "W", 1},
    {"key only in a later section", "[Skin]\nA=1\n[Other]\nName=W\n", "Skin", "Name", "dflt", 4},
    {"first of two equal keys", "[Skin]\nName=One\nName=Two\n", "Skin", "Name", "One", 3},
    {"only the first of two sections", "[Skin]\nA=1\n[Skin]\nName=W\n", "Skin", "Name", "dflt", 4},
    {"bare LF: empty line ends the section", "[Skin]\nA=1\n\nName=W\n", "Skin", "Name", "dflt", 4},
    {"bare LF: empty line ends the section search", "[A]\n\n[Skin]\nName=W\n", "Skin", "Name",
     "dflt", 4},
    {"CRLF: blank line keeps its CR", "[Skin]\r\nA=1\r\n\r\nName=W\r\n", "Skin", "Name", "W", 1},
    {"CRLF: section after a blank line", "[A]\r\n\r\n[Skin]\r\nName=Water\r\n", "Skin", "Name",
     "Water", 5},
    {"empty value", "[Skin]\nSize=\n", "Skin", "Size", "", 0},
    {"value of spaces only", "[Skin]\nSize=   \r\n", "Skin", "Size", "", 0},
    {"300-byte line: key on its second piece", "[Skin]\n" + Line300() + "\n", "Skin", "Name",
     std::string(40, 'v'), 40},
    {"255-byte line: its line feed reads as an empty line",
     "[Skin]\n" + std::string(255, 'x') + "\nName=W\n", "Skin", "Name", "dflt", 4},
    {"last line without a line feed", "[Skin]\nName=Water", "Skin", "Name", "Water", 5},
    {"lookup reaching the end", "[Skin]\nA=1", "Skin", "Name", "dflt", 4},
    {"empty file", "", "Skin", "Name", "dflt", 4},
    {"every byte value is a character", "[Sk\xFFn]\nN\x01me=\xFF\xFE\x80\n", "Sk\xFFn", "N\x01me",
     "\xFF\xFE\x80", 3},
    {"NUL byte ends the line's text", std::string("[Skin]\nName=Wa\0ter\n", 19), "Skin", "Name",
     "Wa", 2},
};

// Parameterised fixture: INSTANTIATE_TEST_SUITE_P below turns each entry of kLookupCases into one
// test.
class LookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FromMemoryAndFromFile) {
    const LookupCase& c = GetParam();
    // Each case gets a fresh folder, which is removed with its file when the test ends.
    TempFolder folder(L"profile");
    std::wstring path = folder.Write(L"case.ini", c.file);
    // The bytes are passed with their size rather than as a C string, so an embedded NUL reaches
    // the reader; c points into the static array, so data() stays valid.
    ProfileBytes bytes{c.file.data(), c.file.size()};

    // The array is larger than the 256 given to the reader, and the '#' fill means any byte the
    // reader did not write shows up in the comparison.
    char out[300];
    memset(out, '#', sizeof out);
    // The count must equal the length of the text written, for example 5 for "Water" or 4 for the
    // default "dflt".
    EXPECT_EQ(c.result, ReadProfileString(c.section, c.key, "dflt", out, 256, bytes));
    EXPECT_EQ(c.expected, std::string(out));

    // The fill is repeated so that the file lookup cannot pass on text left by the memory lookup.
    memset(out, '#', sizeof out);
    // The path overload reads through its own file buffering, yet it must give the same count and
    // text as the memory lookup.
    EXPECT_EQ(c.result, ReadProfileString(c.section, c.key, "dflt", out, 256, path.c_str()));
    EXPECT_EQ(c.expected, std::string(out));
}

// The description strings hold spaces and punctuation, which gtest does not allow in test names,
// so cases are named by their zero-based index in kLookupCases.
INSTANTIATE_TEST_SUITE_P(Rules, LookupTest, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST(ProfileReader, MissingFileGivesTheDefaultFromAllThree) {
    TempFolder folder(L"profile");
    // Nothing is written under this name, so the path points at a file that does not exist.
    std::wstring path = folder.path + L"absent.ini";
    char out[32];
    EXPECT_EQ(4u, ReadProfileString("Skin", "Name", "dflt", out, sizeof out, path.c_str()));
    EXPECT_STREQ("dflt", out);
    wchar_t wide[32];
    EXPECT_EQ(4u, ReadProfileStringWide("Skin", "Name", "dflt", wide, 32, path.c_str()));
    EXPECT_STREQ(L"dflt", wide);
    // The integer reader hands back its default unchanged when the file cannot be opened.
    EXPECT_EQ(-7, ReadProfileInt("Skin", "Size", -7, path.c_str()));
}

TEST(ProfileReader, ValuesAndDefaultsAreCutToTheBuffer) {
    std::string file = "[Skin]\nName=Waterfall\n";
    ProfileBytes bytes{file.data(), file.size()};
    char out[16];
    memset(out, '#', sizeof out);
    // A size of 5 leaves room for 4 characters and the terminator, so "Waterfall" becomes "Wate"
    // with a count of 4, and out[5] stays '#'.
    EXPECT_EQ(4u, ReadProfileString("Skin", "Name", "", out, 5, bytes));
    EXPECT_STREQ("Wate", out);
    EXPECT_EQ('#', out[5]);

    memset(out, '#', sizeof out);
    // The default is cut by the same rule: size 4 gives "def" and a count of 3.
    EXPECT_EQ(3u, ReadProfileString("Skin", "None", "defaults", out, 4, bytes));
    EXPECT_STREQ("def", out);
    EXPECT_EQ('#', out[4]);

    memset(out, '#', sizeof out);
    // With a size of 1 only the terminator fits, so the count is 0.
    EXPECT_EQ(0u, ReadProfileString("Skin", "Name", "", out, 1, bytes));
    EXPECT_EQ('\0', out[0]);
    EXPECT_EQ('#', out[1]);

    // No room even for the terminator: nothing is written.
    memset(out, '#', sizeof out);
    EXPECT_EQ(0u, ReadProfileString("Skin", "Name", "dflt", out, 0, bytes));
    EXPECT_EQ('#', out[0]);
}

TEST(ProfileReader, WideConversionAndLimits) {
    std::string file = "[Skin]\nName=Caf\xE9\nLong=" + std::string(300, 'a') + "\n";
    ProfileBytes bytes{file.data(), file.size()};
    wchar_t out[400];
    // How byte 0xE9 converts depends on the active ANSI code page, so this check runs only under
    // code page 1252, where it must become U+00E9 and count 4.
    if (GetACP() == 1252) {
        EXPECT_EQ(4u, ReadProfileStringWide("Skin", "Name", "", out, 400, bytes));
        EXPECT_STREQ(L"Caf\u00E9", out);
    }
    // The line holds 255 bytes: 5 for "Long=", 250 for the value.
    EXPECT_EQ(250u, ReadProfileStringWide("Skin", "Long", "", out, 400, bytes));
    EXPECT_EQ(250u, wcslen(out));

    wmemset(out, L'#', 400);
    // A size of 4 gives 3 characters plus the terminator at out[3], and out[4] keeps its '#'.
    EXPECT_EQ(3u, ReadProfileStringWide("Skin", "Name", "", out, 4, bytes));
    EXPECT_EQ(3u, wcslen(out));
    EXPECT_EQ(L'#', out[4]);

    wmemset(out, L'#', 400);
    // A missing key gives the default widened to wide characters, with its count of 4.
    EXPECT_EQ(4u, ReadProfileStringWide("Skin", "None", "dflt", out, 32, bytes));
    EXPECT_STREQ(L"dflt", out);
}

// The cases require the leading number of the value, so "12px" gives 12. Quotes are removed first,
// a leading space or tab and a sign are accepted, and empty or non-numeric text gives 0 rather
// than the default. Values beyond the int range clamp to INT_MAX or INT_MIN. Only a missing key
// returns the default, including the INT_MIN and INT_MAX extremes.
TEST(ProfileReader, Integers) {
    std::string file =
        "[View]\nSize=12px\nQuoted=\"14\"\nEmpty=\nWord=abc\nSigned= -5\nPlus=+3\n"
        "Big=99999999999\nSmall=-99999999999\nTabbed=\t42\n";
    ProfileBytes bytes{file.data(), file.size()};
    struct {
        const char* key;
        int defaultValue;
        int expected;
    } cases[] = {
        {"Missing", -7, -7},
        {"Missing", INT_MIN, INT_MIN},
        {"Missing", INT_MAX, INT_MAX},
        {"Size", 10, 12},
        {"Quoted", 10, 14},
        {"Empty", 10, 0},
        {"Word", 10, 0},
        {"Signed", 10, -5},
        {"Plus", 10, 3},
        {"Big", 0, INT_MAX},
        {"Small", 0, INT_MIN},
        {"Tabbed", 0, 42},
    };
    // Streaming the key names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ReadProfileInt("View", c.key, c.defaultValue, bytes)) << c.key;
}

// INT_MIN is the widest case, 11 characters plus the terminator, and its magnitude does not fit in
// an int.
TEST(ProfileReader, FormatDecimal) {
    struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-7, "-7"},
                 {1000, "1000"},
                 {INT_MAX, "2147483647"},
                 {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        char buffer[kDecimalBufferSize];
        FormatDecimal(c.value, buffer);
        EXPECT_STREQ(c.text, buffer);
    }
}

// ReadProfileLine returns the first byte of the piece it read, or '\0' for an empty line. The 300
// 'a' bytes give a 255-byte piece, then a 45-byte piece that takes the first line feed; the second
// line feed then gives an empty line, and "last" is read without a line feed of its own.
TEST(ProfileReader, LinesArePiecesOf255Bytes) {
    std::string file = std::string(300, 'a') + "\n\nlast";
    ProfileBytes bytes{file.data(), file.size()};
    ProfileStream stream(bytes);
    char line[kProfileLineSize];
    EXPECT_EQ('a', ReadProfileLine(stream, line));
    EXPECT_EQ(255u, strlen(line));
    ReadProfileLine(stream, line);
    EXPECT_EQ(45u, strlen(line));
    EXPECT_EQ('\0', ReadProfileLine(stream, line));
    EXPECT_EQ('l', ReadProfileLine(stream, line));
    EXPECT_STREQ("last", line);
    // At the end every further read is an empty line.
    EXPECT_EQ('\0', ReadProfileLine(stream, line));
    EXPECT_EQ('\0', ReadProfileLine(stream, line));
}

TEST(ProfileReader, FileBufferBoundariesDoNotChangeResults) {
    // Lines that straddle the reader's internal buffer give the same results as from memory.
    TempFolder folder(L"profile");
    std::string file = "[Skin]\r\n";
    // Lines look like Key12 = "value 84" with CRLF, so trimming around the equals sign and quote
    // removal are exercised across the reader's buffer edges.
    for (int i = 0; file.size() < 20000; ++i)
        file += "Key" + std::to_string(i) + " = \"value " + std::to_string(i * 7) + "\"\r\n";
    std::wstring path = folder.Write(L"big.ini", file);
    ProfileBytes bytes{file.data(), file.size()};
    // Every 37th key from Key0 to Key666 is checked, so the lookups end at many different offsets
    // in the file.
    for (int i = 0; i < 700; i += 37) {
        std::string key = "Key" + std::to_string(i);
        char fromFile[256], fromMemory[256];
        DWORD a = ReadProfileString("Skin", key.c_str(), "none", fromFile, 256, path.c_str());
        DWORD b = ReadProfileString("Skin", key.c_str(), "none", fromMemory, 256, bytes);
        EXPECT_EQ(b, a) << key;
        EXPECT_STREQ(fromMemory, fromFile) << key;
        // The expected text is also checked directly, so the two sources cannot pass by agreeing
        // on a wrong value.
        EXPECT_EQ("value " + std::to_string(i * 7), std::string(fromFile)) << key;
    }
}

TEST(ProfileReader, FileIsSharedForReadingOnly) {
    TempFolder folder(L"profile");
    std::wstring path = folder.Write(L"open.ini", "[Skin]\nName=Water\n");
    char out[32];
    // This handle allows only read sharing, so the reader's open can succeed only if it asks for
    // read access alone.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    EXPECT_EQ(5u, ReadProfileString("Skin", "Name", "dflt", out, sizeof out, path.c_str()));
    CloseHandle(reader);
    // A writer that holds the file denies the reader: the default comes back.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    // The writer holds write access, so the reader's open fails unless its share mode allows
    // writing. The lookup then falls back to "dflt" with a count of 4.
    EXPECT_EQ(4u, ReadProfileString("Skin", "Name", "dflt", out, sizeof out, path.c_str()));
    EXPECT_STREQ("dflt", out);
    CloseHandle(writer);
}

TEST(ProfileReader, EveryLookupOpensTheFileOnce) {
    TempFolder folder(L"profile");
    std::wstring path = folder.Write(L"count.ini", "[Skin]\nName=Water\n");
    struct Seen {
        int opens = 0;
        std::string last;
    } seen;
    SetProfileOpenObserver(
        [](void* context, LPCWSTR, LPCSTR section, LPCSTR key) {
            auto* s = static_cast<Seen*>(context);
            ++s->opens;
            s->last = std::string(section) + "/" + key;
        },
        &seen);
    // The count is compared as a difference, so files opened by earlier tests do not affect it.
    unsigned long before = ProfileOpenCount();
    char out[32];
    wchar_t wide[32];
    ReadProfileString("Skin", "Name", "", out, sizeof out, path.c_str());
    ReadProfileStringWide("Skin", "Name", "", wide, 32, path.c_str());
    ReadProfileInt("Skin", "Size", 0, path.c_str());
    // Six bytes are passed with no terminator; this lookup reads memory only and must not count as
    // an open.
    ProfileBytes bytes{"[Skin]", 6};
    ReadProfileString("Skin", "Name", "", out, sizeof out, bytes);
    // The observer is removed before the checks so that no later open calls back into seen, which
    // lives on this test's stack.
    SetProfileOpenObserver(nullptr, nullptr);
    EXPECT_EQ(3ul, ProfileOpenCount() - before);
    EXPECT_EQ(3, seen.opens);
    // The last open seen belongs to the ReadProfileInt call, which shows the memory lookup after
    // it never reached the observer.
    EXPECT_EQ("Skin/Size", seen.last);
}

}  // namespace
