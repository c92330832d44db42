#include <windows.h>

#include "tables/conversions.h"

namespace varnisto {

char Get_Decimal_Separator() {
    // The user's regional settings; the comma when they name neither separator.
    wchar_t sep[8] = {};
    if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8) > 0 &&
        (sep[0] == L'.' || sep[0] == L',') && sep[1] == L'\0')
        return static_cast<char>(sep[0]);
    return ',';
}

}  // namespace varnisto
