#pragma once
// Protocol commands as TinyXML trees: a "cmd" element with the attributes
// "id", "ver" and "seq"; each field a child element named after it whose
// attribute "val" holds the value (decimal integers, UTF-8 text, 38-character
// lower-case GUID text). A returned text lives inside the tree.
#include <tinyxml.h>

#include "wbaselib/guiddef.h"
#include "wbaselib/wintypes.h"

// Parses the NUL-terminated UTF-8 text into `element`. Returns the parser's
// end position, or null for null text, nLength 0, malformed XML, nesting
// deeper than the commands use, or a root not named exactly "cmd".
const CHAR* WXmlParser_LoadCommand(TiXmlElement& element, const CHAR* szCommand, RV_INT32 nLength);

// "id": returns the text, null when missing (wCommand untouched).
const CHAR* WXmlParser_GetCommand(TiXmlElement* element, RV_UINT16& wCommand);
BOOL WXmlParser_SetCommand(TiXmlElement* element, RV_UINT16 wCommand);
const CHAR* WXmlParser_GetVersion(TiXmlElement* element);
BOOL WXmlParser_SetVersion(TiXmlElement* element, const CHAR* szVersion);
// "seq": returns the text, null when missing (value untouched).
const CHAR* WXmlParser_GetSeqnum(TiXmlElement* element, RV_INT32& nSeqnum);
BOOL WXmlParser_SetSeqnum(TiXmlElement* element, RV_INT32 nSeqnum);

// "val" of the first child `name`; null when something is missing. With a
// buffer: null when the text's length >= size, else copied (rest zeroed).
const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, CHAR* buf, RV_UINT32 size);
// The text when it converts into `size` wide characters.
const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, WCHAR* buf, RV_UINT32 size);
// Decimal value (leading blanks and a sign allowed, low 32 bits kept; no
// digits read as 0). Missing child: value untouched; child without "val":
// value 0. Both return null.
const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, RV_INT32& value);
// The text when it converts to wide form; guid is stored only when the text
// is a well-formed 38-character GUID.
const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, GUID& guid);

// Set "val" of the existing first child `name`; FALSE when an argument is
// null, the child is missing or the value does not convert.
BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, const CHAR* value);
BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, const WCHAR* value);
BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, RV_INT32 value);
BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, const GUID& value);

// Append a new child `name` with "val"; FALSE, with nothing appended, when an
// argument is null or the value does not convert.
BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, const CHAR* value);
BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, const WCHAR* value);
BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, RV_INT32 value);
BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, const GUID& value);

namespace WBASELIB {

// Decimal number as the XML readers take it: optional leading white space and
// sign, digits up to the first other character (none: 0), low 32 bits.
RV_INT32 XmlTextToInt32(const char* text);

}  // namespace WBASELIB
