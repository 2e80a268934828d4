// The steps of the profile reader, on a byte stream that is a file or bytes in memory.
#pragma once

#include "profile/profile_reader.h"

// A forward-only byte source for the line reader. At its end, and after a read error, every
// further look gives nothing.
class ProfileStream {
public:
    explicit ProfileStream(const ProfileBytes& bytes);
    // Reads from an open file handle through a buffer; the caller keeps and closes the handle.
    explicit ProfileStream(HANDLE file);
    ProfileStream(const ProfileStream&) = delete;
    ProfileStream& operator=(const ProfileStream&) = delete;

    // The next byte without consuming it; false at the end of the data or after a read error.
    bool Peek(unsigned char* byte) {
        if (position == size && !Refill()) return false;
        *byte = data[position];
        return true;
    }
    void Consume() { ++position; }

private:
    bool Refill();

    HANDLE file = INVALID_HANDLE_VALUE;
    const unsigned char* data = nullptr;
    size_t position = 0;
    size_t size = 0;
    bool ended = false;
    unsigned char buffer[4096];
};

constexpr int kProfileLineSize = 256;

// Reads one line of at most 255 bytes into line (without its line feed); returns its first byte.
char ReadProfileLine(ProfileStream& stream, char line[kProfileLineSize]);

// True when line is a section header; name and nameLength then give the name between brackets.
bool ParseProfileSectionHeader(const char* line, const char** name, size_t* nameLength);

// Moves the stream to the line after the header of section; false when not found.
bool FindProfileSection(ProfileStream& stream, LPCSTR section);

// The value of line when its key part is key (the line is trimmed in place), or null.
char* MatchProfileKey(char* line, LPCSTR key);

// Removes a pair of enclosing quotes from value in place.
void StripQuotes(char* value);

// Reads the lines of the current section for key; on a match copies at most length - 1 bytes of
// its value into out, terminates it, sets copied and returns true.
bool FindProfileKey(ProfileStream& stream, LPCSTR key, LPSTR out, DWORD length, DWORD* copied);

constexpr int kDecimalBufferSize = 40;

// Writes value in decimal into buffer: a minus sign for a negative number, then its digits.
void FormatDecimal(int value, char buffer[kDecimalBufferSize]);

// Leading white space, an optional sign, then decimal digits up to the first other byte; 0 when
// no digit follows; saturates at the 32-bit limits.
int ParseProfileDecimal(const char* text);
