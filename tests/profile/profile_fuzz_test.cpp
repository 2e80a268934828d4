// Random and mutated skin files through the profile reader and the skin value parsers: no crash,
// no read past the input, no write past an output buffer, results consistent with the buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "profile/profile_reader.h"
#include "profile/profile_steps.h"
#include "profile/test_files.h"
#include "support/fuzz_support.h"
#include "skins/skin.h"

// One seed file compiled into the test: a name for failure messages and its bytes with an explicit
// size, so embedded zero bytes are kept.
struct CorpusEntry {
    const char* name;
    const char* data;
    size_t size;
};
extern const CorpusEntry FuzzCorpus[];
extern const size_t FuzzCorpusSize;

namespace {

// Lookup names include an empty name and a lowercase variant next to the real ones.
const char* const Sections[] = {"Skin",      "Bitmaps", "CounterRect", "TextRect", "LargeView",
                                "SmallView", "",        "skin"};
const char* const Keys[] = {"Name",          "Description",   "Author",          "Copyright",
                            "Background",    "Lock",          "Increment",       "Decrement",
                            "Active",        "BtnLarge1",     "BtnLarge4",       "BtnSmall1",
                            "BtnSmall6",     "UndoRect",      "StackNameIcon",   "StackValueIcon",
                            "ValueFontName", "ValueFontSize", "ValueFontWeight", "ValueFontColor",
                            "NameFontName",  "NameFontSize",  "NameFontColor",   "",
                            "name"};
// Bytes that carry meaning in a profile line, plus backspace, zero, 0xFF and digits. They are
// mixed into values and inserted by mutations.
const unsigned char kSpecial[] = {'[',  ']', '=', ';',  '"', '\'', '\r', '\n', ' ',
                                  '\t', 8,   0,   0xFF, ',', '-',  '0',  '9'};

template <size_t N>
const char* Pick(Random& random, const char* const (&list)[N]) {
    return list[random.Below(N)];
}

// A line-oriented random skin: headers, key lines, comments and junk with odd line ends.
std::string RandomSkin(Random& random) {
    std::string text;
    size_t lines = random.Below(40);
    for (size_t i = 0; i < lines; ++i) {
        switch (random.Below(6)) {
        case 0:
            if (random.Chance(20)) text += '\b';
            text += std::string("[") + Pick(random, Sections) + (random.Chance(90) ? "]" : "");
            break;
        case 1:
        case 2: {
            text += Pick(random, Keys);
            text += random.Chance(70) ? "=" : " \t= ";
            // Values are usually under 20 characters; now and then they run 200 to 599 characters
            // to exercise long lines.
            size_t valueLength = random.Chance(10) ? 200 + random.Below(400) : random.Below(20);
            for (size_t k = 0; k < valueLength; ++k)
                text += random.Chance(40)
                            ? static_cast<char>(kSpecial[random.Below(sizeof kSpecial)])
                            : static_cast<char>('0' + random.Below(75));
            break;
        }
        case 3:
            text += ";";
            text += Pick(random, Keys);
            break;
        case 4:
            for (size_t k = random.Below(300); k > 0; --k)
                text += static_cast<char>(random.Below(256));
            break;
        default:
            break;
        }
        switch (random.Below(4)) {
        case 0:
            text += "\r\n";
            break;
        case 1:
            text += "\r";
            break;
        default:
            text += "\n";
            break;
        }
    }
    return text;
}

// Applies one to eight random edits to a copy of the text. An edit can overwrite a byte, insert a
// special byte, or erase up to 40 bytes. It can also copy a slice of up to 80 bytes to another
// place, insert a run of up to 599 copies of one letter, or cut the text off at a position.
std::string Mutate(Random& random, std::string text) {
    for (size_t edits = 1 + random.Below(8); edits > 0; --edits) {
        // The position may equal the size, so an insert can append and a cut can leave the text
        // whole.
        size_t at = random.Below(text.size() + 1);
        switch (random.Below(6)) {
        case 0:
            if (!text.empty())
                text[random.Below(text.size())] = static_cast<char>(random.Below(256));
            break;
        case 1:
            text.insert(at, 1, static_cast<char>(kSpecial[random.Below(sizeof kSpecial)]));
            break;
        case 2:
            if (at < text.size()) text.erase(at, 1 + random.Below(40));
            break;
        case 3: {
            size_t from = random.Below(text.size() + 1);
            size_t length = random.Below(80);
            // substr clamps the length at the end of the text, and a start equal to the size
            // yields an empty slice, so this never throws.
            text.insert(at, text.substr(from, length));
            break;
        }
        case 4:
            text.insert(at,
                        std::string(random.Below(600), static_cast<char>('a' + random.Below(26))));
            break;
        default:
            text = text.substr(0, at);
            break;
        }
    }
    return text;
}

// Guard bytes on each side of an output buffer. Any write outside the buffer changes at least one
// of them.
constexpr size_t kCanary = 32;
// Default returned for a missing key. It starts with a control byte, so it can be told apart from
// any value the file holds.
const char kMissingMark[] =
    "\x01"
    "missing";
constexpr unsigned char kCanaryByte = 0xA5;

// Checks the kCanary bytes before the buffer and the kCanary bytes after its `bytes` bytes.
bool CanariesIntact(const unsigned char* block, size_t bytes) {
    for (size_t i = 0; i < kCanary; ++i) {
        if (block[i] != kCanaryByte || block[kCanary + bytes + i] != kCanaryByte) return false;
    }
    return true;
}

struct Failure {
    bool any = false;
    std::string what;
    // Keeps only the first failure, with up to 400 input bytes as hex. Each byte is two digits,
    // and part has room for those plus the terminator.
    void Note(const std::string& message, const std::string& input) {
        if (any) return;
        any = true;
        std::string hex;
        char part[4];
        for (size_t i = 0; i < input.size() && i < 400; ++i) {
            snprintf(part, sizeof part, "%02x", static_cast<unsigned char>(input[i]));
            hex += part;
        }
        what = message + " on input of " + std::to_string(input.size()) + " bytes: " + hex;
    }
};

void Exercise(Random& random, const std::string& input, GuardedInput& guarded, Failure& failure) {
    // Inputs longer than the guarded buffer are cut to its capacity, so only their prefix is read.
    size_t size = input.size() < guarded.Capacity() ? input.size() : guarded.Capacity();
    ProfileBytes bytes{reinterpret_cast<const char*>(guarded.Place(input.data(), size)), size};
    for (int lookup = 0; lookup < 6; ++lookup) {
        const char* section = Pick(random, Sections);
        const char* key = Pick(random, Keys);
        size_t length = 1 + random.Below(300);

        std::vector<unsigned char> block(length + 2 * kCanary, kCanaryByte);
        char* out = reinterpret_cast<char*>(block.data() + kCanary);
        DWORD result =
            ReadProfileString(section, key, kMissingMark, out, static_cast<DWORD>(length), bytes);
        if (!CanariesIntact(block.data(), length)) failure.Note("narrow output overrun", input);
        // The returned length must fit the buffer and point at the string's only terminator. With
        // a 1-byte buffer, for example, the only valid result is 0 and an empty string.
        if (result >= length || out[result] != '\0' || strlen(out) != result)
            failure.Note("narrow result does not match the buffer", input);

        RECT rect;
        COLORREF colour;
        // The parsers get whatever the read produced, including truncated or junk text; here they
        // are checked only for not crashing.
        ParseSkinRect(out, &rect);
        ParseSkinColor(out, &colour);
        char full[kProfileLineSize];
        ReadProfileString(section, key, kMissingMark, full, sizeof full, bytes);
        int number = ReadProfileInt(section, key, 1, bytes);
        // A missing key must give the integer default 1. A present key must give the same number
        // as parsing its full string value.
        if (strcmp(full, kMissingMark) == 0 ? number != 1 : number != ParseProfileDecimal(full))
            failure.Note("integer differs from the string value", input);

        // Two bytes per wide character, the size of wchar_t on Windows.
        std::vector<unsigned char> wideBlock((length * 2) + 2 * kCanary, kCanaryByte);
        wchar_t* wide = reinterpret_cast<wchar_t*>(wideBlock.data() + kCanary);
        DWORD wideResult =
            ReadProfileStringWide(section, key, "", wide, static_cast<DWORD>(length), bytes);
        if (!CanariesIntact(wideBlock.data(), length * 2))
            failure.Note("wide output overrun", input);
        // wcsnlen reaching length means there is no terminator anywhere inside the buffer.
        if (wcsnlen(wide, length) >= length || wideResult >= length)
            failure.Note("wide result does not match the buffer", input);
    }
}

size_t Iterations() {
    const char* text = getenv("TALLOMAT_FUZZ_ITERATIONS");
    long value = text != nullptr ? strtol(text, nullptr, 10) : 0;
    // An unset, unparsable, zero or negative setting falls back to 100000 iterations.
    return value > 0 ? static_cast<size_t>(value) : 100000;
}

TEST(ProfileFuzz, RandomAndMutatedSkinFiles) {
    ASSERT_GT(FuzzCorpusSize, 0u);
    Random random(0x5EED1234ABCDull);
    GuardedInput guarded;
    Failure failure;
    size_t iterations = Iterations();
    // Stops at the first failure so the report names that input. Even passes use a fresh random
    // skin and odd passes mutate a corpus file.
    for (size_t i = 0; i < iterations && !failure.any; ++i) {
        std::string input;
        if (i % 2 == 0) {
            input = RandomSkin(random);
        } else {
            const CorpusEntry& seed = FuzzCorpus[random.Below(FuzzCorpusSize)];
            input = Mutate(random, std::string(seed.data, seed.size));
        }
        Exercise(random, input, guarded, failure);
    }
    EXPECT_FALSE(failure.any) << failure.what;
    printf("%zu inputs from %zu corpus files\n", iterations, FuzzCorpusSize);
}

TEST(ProfileFuzz, FilesReadAsTheirBytesInMemory) {
    // The file path and the memory path agree on mutated inputs, large ones included.
    Random random(0xF11E5ull);
    TempFolder folder(L"fuzz");
    for (int i = 0; i < 300; ++i) {
        const CorpusEntry& seed = FuzzCorpus[random.Below(FuzzCorpusSize)];
        std::string input = Mutate(random, std::string(seed.data, seed.size));
        while (random.Chance(30) && input.size() < 20000) input += input;
        std::wstring path = folder.Write(L"input.ini", input);
        ProfileBytes bytes{input.data(), input.size()};
        for (int lookup = 0; lookup < 4; ++lookup) {
            const char* section = Pick(random, Sections);
            const char* key = Pick(random, Keys);
            char fromFile[256], fromMemory[256];
            DWORD a = ReadProfileString(section, key, "-", fromFile, 256, path.c_str());
            DWORD b = ReadProfileString(section, key, "-", fromMemory, 256, bytes);
            // The same section and key must give the same length and text whether the bytes come
            // from the file or from memory.
            ASSERT_EQ(b, a) << seed.name << " " << section << "/" << key;
            ASSERT_STREQ(fromMemory, fromFile) << seed.name << " " << section << "/" << key;
        }
    }
}

}  // namespace
