#pragma once
// GUID text: exactly 38 characters, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}",
// lower-case hexadecimal.
#include "wbaselib/guiddef.h"

namespace WBASELIB {

constexpr int kGuidTextLength = 38;

// Writes the text and its terminator; returns 38, or 0 when the buffer is
// null or ccMax < 39.
int StringFromGUID2(const _GUID& guid, char* out, int ccMax);
int StringFromGUID2(const _GUID& guid, wchar_t* out, int ccMax);

// Lower-cases the caller's text in place and parses it. E_INVALIDARG for a
// null argument or a 38-character text that is not in the braced form;
// S_FALSE when the text is not 38 characters long. The GUID is written only
// on S_OK.
HRESULT GUIDFromString(wchar_t* text, _GUID* guid);
// E_INVALIDARG for a null argument; E_OUTOFMEMORY when the text does not
// convert into 64 wide characters; else the wide form's result.
HRESULT GUIDFromString(const char* text, _GUID* guid);

}  // namespace WBASELIB
