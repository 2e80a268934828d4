/*
 * Looks up one key's value in an INI-style profile held in a file or in memory. Each lookup opens
 * the file through OpenProfileFile, which counts the attempt and tells the observer. It wraps the
 * handle in a ProfileStream, scans forward to the section header, then reads that section's lines
 * for the key, and falls back to the default if either is not found. The wide and integer readers
 * build on the 8-bit string read: one converts the text from the ANSI code page, the other passes
 * the default as decimal text and parses whatever comes back.
 */
#include "profile/profile_reader.h"

#include <climits>
#include <cstring>

#include "profile/profile_steps.h"

namespace {

// Set together by SetProfileOpenObserver; called before every open attempt, including one with a
// null path.
ProfileOpenObserver openObserver = nullptr;
void* openObserverContext = nullptr;
// Counts every attempt, also those with a null path and those whose open fails.
unsigned long openCount = 0;

constexpr unsigned char kLineFeed = 0x0A;
// Any run of these bytes is skipped before a header's bracket and before a value's quote.
constexpr char kBackspace = 0x08;

// The lookup on an open stream, or on none when the file could not be opened.
DWORD ReadFromStream(ProfileStream* stream, LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                     LPSTR out, DWORD length) {
    // Without room for a terminator nothing can be placed.
    if (out == nullptr || length == 0) return 0;
    DWORD copied = 0;
    if (stream != nullptr && section != nullptr && key != nullptr &&
        FindProfileSection(*stream, section) &&
        FindProfileKey(*stream, key, out, length, &copied)) {
        return copied;
    }
    if (defaultValue == nullptr) defaultValue = "";
    // The default is cut to fit; e.g. length 4 and default "hello" give "hel" and a return of 3.
    size_t count = strnlen(defaultValue, length - 1);
    memcpy(out, defaultValue, count);
    out[count] = '\0';
    out[length - 1] = '\0';
    return static_cast<DWORD>(count);
}

HANDLE OpenProfileFile(LPCWSTR path, LPCSTR section, LPCSTR key) {
    ++openCount;
    if (openObserver != nullptr) openObserver(openObserverContext, path, section, key);
    // A null path is still counted and observed, then falls back to the default.
    if (path == nullptr) return INVALID_HANDLE_VALUE;
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD WidenProfileString(const char* text, DWORD count, LPWSTR out, DWORD length) {
    // Without an output buffer the 8-bit byte count is still returned.
    if (out == nullptr || length == 0) return count;
    // Converts up to text's terminator; the return stays the byte count, not the number of UTF-16
    // units written.
    int converted = MultiByteToWideChar(CP_ACP, 0, text, -1, out, static_cast<int>(length));
    // A conversion that did not fit leaves no partial text behind.
    if (converted == 0) out[0] = L'\0';
    out[length - 1] = L'\0';
    return count;
}

// Reads the 8-bit value from a file or from bytes, then widens it into out.
template <typename Source>
DWORD ReadWide(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPWSTR out, DWORD length,
               const Source& source) {
    char work[kProfileLineSize];
    // The 8-bit read is capped at one line; e.g. length 1000 reads at most 255 bytes into work.
    DWORD limit = length < kProfileLineSize ? length : kProfileLineSize;
    DWORD count = ReadProfileString(section, key, defaultValue, work, limit, source);
    // limit is 0 only when length is 0, so nothing is placed in out.
    if (limit == 0) return count;
    return WidenProfileString(work, count, out, length);
}

}  // namespace

// A memory stream has nothing to refill, so ended starts true; null data gives size 0, so the
// first Peek fails.
ProfileStream::ProfileStream(const ProfileBytes& bytes)
    : data(reinterpret_cast<const unsigned char*>(bytes.data)),
      size(bytes.data != nullptr ? bytes.size : 0), ended(true) {}

// size starts at 0, so the first Peek calls Refill.
ProfileStream::ProfileStream(HANDLE file) : file(file), data(buffer) {}

bool ProfileStream::Refill() {
    if (ended) return false;
    DWORD read = 0;
    // End of file and a read error both end the stream for good.
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr) || read == 0) {
        ended = true;
        return false;
    }
    data = buffer;
    position = 0;
    size = read;
    return true;
}

// Returns the first byte, so an empty line gives 0, which FindProfileSection and FindProfileKey
// take as the end of data.
char ReadProfileLine(ProfileStream& stream, char line[kProfileLineSize]) {
    line[0] = '\0';
    int stored = 0;
    // The bytes of a line beyond 255 stay in the stream and are read as the next line.
    while (stored < kProfileLineSize - 1) {
        unsigned char byte;
        if (!stream.Peek(&byte)) break;
        stream.Consume();
        if (byte == kLineFeed) break;
        line[stored++] = static_cast<char>(byte);
    }
    line[stored] = '\0';
    return line[0];
}

bool ParseProfileSectionHeader(const char* line, const char** name, size_t* nameLength) {
    const char* p = line;
    while (*p == kBackspace) ++p;
    if (*p != '[') return false;
    // The name ends at the first ']'; "[a]b]" gives the name "a".
    const char* close = strchr(p + 1, ']');
    if (close == nullptr) return false;
    *name = p + 1;
    *nameLength = static_cast<size_t>(close - (p + 1));
    return true;
}

bool FindProfileSection(ProfileStream& stream, LPCSTR section) {
    size_t sectionLength = strlen(section);
    char line[kProfileLineSize];
    while (ReadProfileLine(stream, line) != '\0') {
        const char* name;
        size_t nameLength;
        // Names compare by exact length and case-sensitive bytes.
        if (ParseProfileSectionHeader(line, &name, &nameLength) && nameLength == sectionLength &&
            memcmp(name, section, nameLength) == 0) {
            return true;
        }
    }
    return false;
}

char* MatchProfileKey(char* line, LPCSTR key) {
    // Only a ';' in the first column marks a comment line.
    if (line[0] == ';') return nullptr;
    char* equals = strchr(line, '=');
    if (equals == nullptr) return nullptr;
    char* value = equals + 1;
    while (*value == ' ') ++value;
    // Trailing spaces and carriage returns are overwritten, so a value that started inside them
    // reads as empty.
    char* end = equals + 1 + strlen(equals + 1);
    while (end > equals + 1 && (end[-1] == ' ' || end[-1] == '\r')) *--end = '\0';
    char* keyEnd = equals;
    while (keyEnd > line && (keyEnd[-1] == ' ' || keyEnd[-1] == '\t')) --keyEnd;
    size_t keyLength = static_cast<size_t>(keyEnd - line);
    if (keyLength != strlen(key) || memcmp(line, key, keyLength) != 0) return nullptr;
    return value;
}

void StripQuotes(char* value) {
    char* open = value;
    while (*open == kBackspace) ++open;
    char quote = *open;
    if (quote != '"' && quote != '\'') return;
    // Strips up to the last matching quote and drops what follows it; "\"a\"b" gives "a". A single
    // quote with no partner leaves the value unchanged.
    char* close = strrchr(open, quote);
    if (close == open) return;
    size_t count = static_cast<size_t>(close - (open + 1));
    memmove(value, open + 1, count);
    value[count] = '\0';
}

bool FindProfileKey(ProfileStream& stream, LPCSTR key, LPSTR out, DWORD length, DWORD* copied) {
    if (length > 0) out[0] = '\0';
    char line[kProfileLineSize];
    for (;;) {
        if (ReadProfileLine(stream, line) == '\0') return false;
        const char* name;
        size_t nameLength;
        // The next section header ends the search within this section.
        if (ParseProfileSectionHeader(line, &name, &nameLength)) return false;
        char* value = MatchProfileKey(line, key);
        if (value == nullptr) continue;
        StripQuotes(value);
        // A long value is cut to length - 1 bytes, and copied reports the cut size.
        size_t count = length > 0 ? strnlen(value, length - 1) : 0;
        if (length > 0) {
            memcpy(out, value, count);
            out[count] = '\0';
        }
        *copied = static_cast<DWORD>(count);
        return true;
    }
}

void FormatDecimal(int value, char buffer[kDecimalBufferSize]) {
    // Negating as unsigned keeps INT_MIN representable: -2147483648 gives magnitude 2147483648.
    unsigned int magnitude =
        value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    char digits[kDecimalBufferSize];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int at = 0;
    if (value < 0) buffer[at++] = '-';
    while (count > 0) buffer[at++] = digits[--count];
    buffer[at] = '\0';
}

int ParseProfileDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long magnitude = 0;
    // A negative number may reach 2147483648, one more than a positive one.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        // Clamping on every digit keeps the accumulator from overflowing; "99999999999" gives
        // 2147483647.
        if (magnitude > limit) magnitude = limit;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

DWORD ReadProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD length,
                        LPCWSTR path) {
    HANDLE file = OpenProfileFile(path, section, key);
    if (file == INVALID_HANDLE_VALUE) {
        return ReadFromStream(nullptr, section, key, defaultValue, out, length);
    }
    DWORD result;
    {
        ProfileStream stream(file);
        result = ReadFromStream(&stream, section, key, defaultValue, out, length);
    }
    CloseHandle(file);
    return result;
}

DWORD ReadProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD length,
                        const ProfileBytes& bytes) {
    ProfileStream stream(bytes);
    return ReadFromStream(&stream, section, key, defaultValue, out, length);
}

DWORD ReadProfileStringWide(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPWSTR out,
                            DWORD length, LPCWSTR path) {
    return ReadWide(section, key, defaultValue, out, length, path);
}

DWORD ReadProfileStringWide(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPWSTR out,
                            DWORD length, const ProfileBytes& bytes) {
    return ReadWide(section, key, defaultValue, out, length, bytes);
}

int ReadProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCWSTR path) {
    char defaultText[kDecimalBufferSize];
    // The default goes through as text, so a missing key parses back to defaultValue, while a
    // present key with no leading digits gives 0.
    FormatDecimal(defaultValue, defaultText);
    char value[kProfileLineSize];
    ReadProfileString(section, key, defaultText, value, sizeof value, path);
    return ParseProfileDecimal(value);
}

int ReadProfileInt(LPCSTR section, LPCSTR key, int defaultValue, const ProfileBytes& bytes) {
    char defaultText[kDecimalBufferSize];
    FormatDecimal(defaultValue, defaultText);
    char value[kProfileLineSize];
    ReadProfileString(section, key, defaultText, value, sizeof value, bytes);
    return ParseProfileDecimal(value);
}

void SetProfileOpenObserver(ProfileOpenObserver observer, void* context) {
    openObserver = observer;
    openObserverContext = context;
}

unsigned long ProfileOpenCount() { return openCount; }
