/*
 * Gives the modules one set of exact-width integer, character and float names. They are declared
 * in a namespace and then lifted to global scope by the using-declarations.
 */
#pragma once
// Fixed-width and character aliases shared by every module.
#include <cstddef>
#include <cstdint>

namespace VeRazizud {
typedef uint32_t RV_UINT32;
typedef int32_t RV_INT32;
typedef uint16_t RV_UINT16;
typedef int16_t RV_INT16;
typedef uint8_t RV_UINT8;
typedef int8_t RV_INT8;
typedef int64_t RV_INT64;
typedef uint64_t RV_UINT64;
typedef int RV_INT;
// RV_UINT can hold a pointer cast to an integer, so on a 64-bit build it is twice as wide as
// RV_INT.
typedef uintptr_t RV_UINT;  // pointer-sized
typedef char RV_CHAR;
typedef wchar_t RV_WCHAR;  // 32-bit on Linux
typedef float RV_FLOAT;
}  // namespace VeRazizud

using VeRazizud::RV_CHAR;
using VeRazizud::RV_FLOAT;
using VeRazizud::RV_INT;
using VeRazizud::RV_INT16;
using VeRazizud::RV_INT32;
using VeRazizud::RV_INT64;
using VeRazizud::RV_INT8;
using VeRazizud::RV_UINT;
using VeRazizud::RV_UINT16;
using VeRazizud::RV_UINT32;
using VeRazizud::RV_UINT64;
using VeRazizud::RV_UINT8;
using VeRazizud::RV_WCHAR;
