/*
 * Fills page texts: a %s and %% substitution that stays within its buffer, and a kilobyte count.
 */
#include "text_format.h"

#include <cstdio>

void FormatWithTitle(char* out, size_t size, const char* templateText, const char* argument) {
    if (size == 0) return;
    size_t used = 0;
    auto put = [&](char ch) {
        // Characters past size-1 are dropped, keeping one byte for the terminator: with size 4,
        // "ab%s" and "xyz" give "abx".
        if (used + 1 < size) out[used++] = ch;
    };
    for (const char* p = templateText; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            for (const char* a = argument; *a; ++a) put(*a);
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else {
            put(*p);
        }
    }
    out[used] = '\0';
}

void FormatKilobytes(char* out, size_t size, long long bytes) {
    snprintf(out, size, "%lldK", bytes / 1024);
}
