/*
 * Converts text between UTF-8 and UTF-16 on Windows, calling the system converter twice each way:
 * first to measure, then to fill.
 */
#include "WideText.h"

#if defined (_WIN32)

#include <windows.h>

namespace platform
{
    std::wstring toWideText (const std::string& utf8)
    {
        // The converter fails on a zero length, so empty text returns early.
        if (utf8.empty())
            return {};

        const auto length = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
        std::wstring wide ((size_t) length, L'\0');
        MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), wide.data(), length);
        return wide;
    }

    std::string toUtf8Text (const std::wstring& wide)
    {
        if (wide.empty())
            return {};

        // With an explicit length the count includes no terminating null: one U+00E9 gives 2
        // bytes.
        const auto length = WideCharToMultiByte (CP_UTF8, 0, wide.data(), (int) wide.size(), nullptr, 0, nullptr, nullptr);
        std::string utf8 ((size_t) length, '\0');
        WideCharToMultiByte (CP_UTF8, 0, wide.data(), (int) wide.size(), utf8.data(), length, nullptr, nullptr);
        return utf8;
    }
}

#endif
