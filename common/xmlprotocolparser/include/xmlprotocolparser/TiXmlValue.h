#pragma once
// Element-text values of the configuration document: a value is the text of
// the first child element of its name, <Name>text</Name>.
#include <tinyxml.h>

#include "wbaselib/guiddef.h"
#include "wbaselib/wintypes.h"

namespace WBASELIB {

// Value of the first child node of the first child element `name`; null
// when that element is missing or empty.
const char* TiXmlGetValue(TiXmlElement* element, const char* name);
// As above, copied with its terminator when it is shorter than size.
const char* TiXmlGetValue(TiXmlElement* element, const char* name, char* buf, RV_UINT32 size);
// Text of the next sibling element `name` after element; null when none or empty.
const char* TiXmlGetNextValue(TiXmlElement* element, const char* name);

// The text (null when missing); at most size - 1 bytes of it are copied and
// the copy is always terminated.
const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, char* buf, RV_UINT32 size);
// The text when it converts into `size` wide characters, else null.
const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, wchar_t* buf, RV_UINT32 size);
const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, RV_INT32& value);
// The GUID is stored only when the text is a well-formed GUID.
const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, GUID& guid);
const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, double& value);

// Replaces the text of the first child element `name`, or appends
// <name>value</name> when there is none.
void TiXmlSetValue(TiXmlElement* element, const char* name, const char* value);
void TiXmlAddValue(TiXmlElement* element, const char* name, const char* value);

// Typed forms: "%d", "%.3f" (at most 255 characters), GUID text, UTF-8 of
// at most 1023 bytes for wide text; nothing happens when an argument is null
// or the value does not convert.
void TiXmlSetElementValue(TiXmlElement* element, const char* name, const char* value);
void TiXmlSetElementValue(TiXmlElement* element, const char* name, const wchar_t* value);
void TiXmlSetElementValue(TiXmlElement* element, const char* name, RV_INT32 value);
void TiXmlSetElementValue(TiXmlElement* element, const char* name, const GUID& value);
void TiXmlSetElementValue(TiXmlElement* element, const char* name, double value);
void TiXmlAddElementValue(TiXmlElement* element, const char* name, const char* value);
void TiXmlAddElementValue(TiXmlElement* element, const char* name, const wchar_t* value);
void TiXmlAddElementValue(TiXmlElement* element, const char* name, RV_INT32 value);
void TiXmlAddElementValue(TiXmlElement* element, const char* name, const GUID& value);
void TiXmlAddElementValue(TiXmlElement* element, const char* name, double value);

}  // namespace WBASELIB
