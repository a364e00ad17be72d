#pragma once

#include <string_view>

// Bytes behind one note of the simulated panel's trace, which escapes them as \r, \n, \\ and \xHH.
inline long EscapedLength(std::string_view text) {
    long bytes = 0;
    for (size_t i = 0; i < text.size(); ++i, ++bytes) {
        if (text[i] != '\\' || i + 1 >= text.size())
            continue;
        i += text[i + 1] == 'x' ? 3 : 1;
    }
    return bytes;
}
