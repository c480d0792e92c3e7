#pragma once
// What the XML tests share: one fixed GUID and the compact print of an element.
#include <tinyxml.h>

#include <string>

#include "wbaselib/guiddef.h"

namespace xmltest {

const _GUID kGuid = {0x0123abcd, 0x4567, 0x89ef, {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}};

// The element as one line, without indentation.
inline std::string Print(const TiXmlElement& e) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.CStr();
}

}  // namespace xmltest
