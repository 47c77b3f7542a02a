#pragma once

#if defined (_WIN32)

#include <string>

namespace platform
{
    /** UTF-8 text as the UTF-16 text that Windows' wide-character functions take. */
    std::wstring toWideText (const std::string& utf8);

    /** UTF-16 text from Windows as UTF-8. */
    std::string toUtf8Text (const std::wstring& wide);
}

#endif
