/*
 * Maps Windows-style type names, result codes and plain structures onto the fixed-width aliases,
 * so that their sizes do not depend on the platform's native types. The geometry and font
 * structures start out zeroed through member initialisers. The two packed media headers have none,
 * so a local one holds indeterminate values until it is filled or value-initialised.
 */
#pragma once
// Windows-style names and result codes. TCHAR is char: narrow text is UTF-8.
#include "wbaselib/rvtypes.h"

typedef RV_UINT32 UINT;
// Any non-zero BOOL tests as true, but comparing with TRUE matches 1 only.
typedef RV_INT32 BOOL;
typedef RV_UINT8 BYTE;
typedef RV_UINT16 WORD;
typedef RV_UINT32 DWORD;
// Stays at 32 bits where the native long has 64; the sizes asserted below depend on it.
typedef RV_INT32 LONG;
typedef RV_UINT32 ULONG;
typedef RV_INT64 LONGLONG;
typedef RV_UINT64 ULONGLONG;
typedef RV_UINT WPARAM;   // 64-bit
typedef intptr_t LPARAM;  // 64-bit
typedef RV_INT32 HRESULT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef void* HWND;
typedef void* HMODULE;
typedef int SOCKET;  // a file descriptor
typedef char TCHAR;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HRESULT S_OK = 0;
// Also passes SUCCEEDED, so a comparison with S_OK alone treats it differently.
constexpr HRESULT S_FALSE = 1;
// The literal exceeds the signed range and the cast makes it negative: 0x80004005 becomes
// -2147467259, which is what FAILED tests for.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

// A code counts as success when it is not negative.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// Read by outside media components: the layout is fixed (40 bytes).
#pragma pack(push, 2)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// Audio format as the audio components hand it over (18 bytes, packed).
#pragma pack(push, 1)
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX;
#pragma pack(pop)
// The fields add up to 18 bytes, but default alignment would pad the structure to 20, so this
// fails if the packing is lost.
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    // Holds 31 bytes and a terminator; a UTF-8 name with multi-byte characters has room for fewer
    // characters.
    TCHAR lfFaceName[LF_FACESIZE] = {};
};
