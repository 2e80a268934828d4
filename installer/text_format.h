// Filling the pages' template texts with the product title.
#pragma once

#include <cstddef>

// Copies templateText into out, putting argument in place of every "%s" and one '%' for "%%";
// the argument is copied as it is. The result is cut to fit size bytes with its terminator.
void FormatWithTitle(char* out, size_t size, const char* templateText, const char* argument);

// "%dK" of bytes divided by 1024, truncated toward zero.
void FormatKilobytes(char* out, size_t size, long long bytes);
