/*
 * Parses command text into a TinyXML element and reads or writes its attributes and its fields.
 * Loading checks the nesting, parses into a temporary document, checks the root and copies it into
 * the caller's element. Getters hand out pointers into that tree, which end with the attribute
 * value they point to. Field setters need an existing child while adders append a new one; both
 * turn the value into text before SetField or AddField touches the tree, so a failed conversion
 * changes nothing.
 */
#include "xmlprotocolparser/WXmlParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "wbaselib/WCharset.h"
#include "wbaselib/WGuidUtil.h"

namespace {

// Commands nest a few levels; the parser recurses once per level, so a
// deeper text from a peer is refused before it can exhaust the stack.
constexpr int kMaxCommandDepth = 256;

// Upper bound of the element nesting of an XML text: counts start and end
// tags, skipping quoted attribute values, comments and declarations.
bool NestingWithinLimit(const char* p) {
    // Depth is the number of elements open at this point: in <a><b/></a> it goes to 1, stays there
    // for b and returns to 0.
    int depth = 0;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        ++p;
        bool closing = *p == '/';
        bool special = *p == '!' || *p == '?';
        char quote = 0;
        bool selfClosing = false;
        // A '>' inside quotes does not end the tag, as in <a v="1>2">. The loop stops on the
        // closing '>' or the end of the text, and the outer loop then steps past it.
        for (; *p && (quote || *p != '>'); ++p) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            }
            // Overwritten at each character, so after the loop it tells whether the last one
            // before '>' was an unquoted slash: true for <b/>, false for <a v="x/">.
            selfClosing = !quote && *p == '/';
        }
        if (special) continue;
        if (closing) {
            --depth;
        } else if (!selfClosing) {
            // 256 open elements pass; the 257th is refused.
            if (++depth > kMaxCommandDepth) return false;
        }
    }
    return true;
}

TiXmlElement* FirstField(TiXmlElement* element, const CHAR* name) {
    if (element == nullptr || name == nullptr) return nullptr;
    return element->FirstChildElement(name);
}

const CHAR* FieldText(TiXmlElement* element, const CHAR* name) {
    TiXmlElement* field = FirstField(element, name);
    // Null stands for a missing child and a missing "val" alike; a caller that must tell them
    // apart uses FirstField itself.
    return field != nullptr ? field->Attribute("val") : nullptr;
}

// UTF-8 form of wide text; false when it does not convert. Four bytes per
// character leave room for any character, the basic plane or not.
bool WideToUtf8(const WCHAR* value, std::vector<char>* out) {
    size_t len = std::wcslen(value);
    // Two characters get 2 * 4 + 2 = 10 bytes, which leaves space for the terminator; the vector
    // also starts out zeroed.
    out->assign(len * 4 + 2, '\0');
    return WBASELIB::ConvertUnicodeToUtf8(value, out->data(), static_cast<RV_INT32>(out->size())) > 0;
}

bool GuidToText(const GUID& value, char out[64]) {
    wchar_t wide[64];
    if (WBASELIB::StringFromGUID2(value, wide, 64) == 0) return false;
    return WBASELIB::ConvertUnicodeToUtf8(wide, out, 64) > 0;
}

bool SetField(TiXmlElement* element, const CHAR* name, const char* text) {
    TiXmlElement* field = FirstField(element, name);
    // A missing child is never created here; that is left to AddField.
    if (field == nullptr || text == nullptr) return FALSE;
    field->SetAttribute("val", text);
    return TRUE;
}

BOOL AddField(TiXmlElement* element, const CHAR* name, const char* text) {
    if (element == nullptr || name == nullptr || text == nullptr) return FALSE;
    // Existing children of the same name are not looked for, so adding a name twice keeps both,
    // and the getters and setters reach only the first.
    auto field = std::make_unique<TiXmlElement>(name);
    field->SetAttribute("val", text);
    element->LinkEndChild(field.release());  // the tree owns it from here
    return TRUE;
}

}  // namespace

namespace WBASELIB {

RV_INT32 XmlTextToInt32(const char* text) {
    if (text == nullptr) return 0;
    long long v = std::strtoll(text, nullptr, 10);
    // Going through unsigned types keeps the low 32 bits: "4294967295" reads as -1 and
    // "4294967296" as 0. Beyond 64 bits strtoll stops at its limit, so a huge positive number also
    // reads as -1.
    return static_cast<RV_INT32>(static_cast<RV_UINT32>(static_cast<unsigned long long>(v)));
}

}  // namespace WBASELIB

// nLength is tested only for 0; the text itself is read up to its terminator.
const CHAR* WXmlParser_LoadCommand(TiXmlElement& element, const CHAR* szCommand, RV_INT32 nLength) {
    if (szCommand == nullptr || nLength == 0) return nullptr;
    // This has to run before Parse, because the recursion it bounds happens in there.
    if (!NestingWithinLimit(szCommand)) return nullptr;
    TiXmlDocument doc;
    const char* end = doc.Parse(szCommand, nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) return nullptr;
    TiXmlElement* root = doc.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "cmd") != 0) return nullptr;
    // The root dies with doc on return, so the whole tree is copied. The assignment drops what
    // element held before, and pointers got from it earlier are no longer valid. Every failure
    // returns before this line and leaves element unchanged.
    element = *root;
    // The end position points into szCommand. If the parser gives none without reporting an error,
    // the end of the text stands in, so that null keeps meaning failure.
    return end != nullptr ? end : szCommand + std::strlen(szCommand);
}

const CHAR* WXmlParser_GetCommand(TiXmlElement* element, RV_UINT16& wCommand) {
    if (element == nullptr) return nullptr;
    const char* text = element->Attribute("id");
    // Only the low 16 bits are kept: an "id" of "65537" gives command 1.
    if (text != nullptr) wCommand = static_cast<RV_UINT16>(WBASELIB::XmlTextToInt32(text));
    return text;
}

BOOL WXmlParser_SetCommand(TiXmlElement* element, RV_UINT16 wCommand) {
    if (element == nullptr) return FALSE;
    element->SetAttribute("id", static_cast<int>(wCommand));
    return TRUE;
}

const CHAR* WXmlParser_GetVersion(TiXmlElement* element) {
    return element != nullptr ? element->Attribute("ver") : nullptr;
}

BOOL WXmlParser_SetVersion(TiXmlElement* element, const CHAR* szVersion) {
    if (element == nullptr || szVersion == nullptr) return FALSE;
    element->SetAttribute("ver", szVersion);
    return TRUE;
}

const CHAR* WXmlParser_GetSeqnum(TiXmlElement* element, RV_INT32& nSeqnum) {
    if (element == nullptr) return nullptr;
    const char* text = element->Attribute("seq");
    if (text != nullptr) nSeqnum = WBASELIB::XmlTextToInt32(text);
    return text;
}

BOOL WXmlParser_SetSeqnum(TiXmlElement* element, RV_INT32 nSeqnum) {
    if (element == nullptr) return FALSE;
    element->SetAttribute("seq", nSeqnum);
    return TRUE;
}

const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, CHAR* buf, RV_UINT32 size) {
    const char* text = FieldText(element, name);
    if (text == nullptr || buf == nullptr) return text;
    size_t len = std::strlen(text);
    if (len >= size) return nullptr;
    // Zeroing first also supplies the terminator, as len is below size. All size bytes are
    // written, so size must not exceed the real buffer: a text of 3 with size 8 leaves bytes 3 to
    // 7 zero.
    std::memset(buf, 0, size);
    std::memcpy(buf, text, len);
    return text;
}

const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, WCHAR* buf, RV_UINT32 size) {
    // Unlike the narrow form, a null buffer is a failure here and not a plain lookup.
    if (buf == nullptr || size == 0) return nullptr;
    const char* text = FieldText(element, name);
    if (text == nullptr) return nullptr;
    if (WBASELIB::ConvertUtf8ToUnicode(text, buf, static_cast<RV_INT32>(size)) <= 0) return nullptr;
    return text;
}

const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, RV_INT32& value) {
    // Looks up the child itself instead of calling FieldText, because the two failures differ:
    // without the child value is kept, while without "val" the null text is converted to 0.
    TiXmlElement* field = FirstField(element, name);
    if (field == nullptr) return nullptr;
    const char* text = field->Attribute("val");
    value = WBASELIB::XmlTextToInt32(text);
    return text;
}

const CHAR* WXmlParser_GetFieldValue(TiXmlElement* element, const CHAR* name, GUID& guid) {
    const char* text = FieldText(element, name);
    if (text == nullptr) return nullptr;
    wchar_t wide[64];
    if (WBASELIB::ConvertUtf8ToUnicode(text, wide, 64) <= 0) return nullptr;
    // The result is not passed on: for a malformed GUID the text is returned and guid keeps its
    // old content. The local copy takes the lower-casing.
    WBASELIB::GUIDFromString(wide, &guid);
    return text;
}

BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, const CHAR* value) {
    return SetField(element, name, value) ? TRUE : FALSE;
}

BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, const WCHAR* value) {
    // WideToUtf8 measures the text with wcslen, so null must be stopped here; a missing child also
    // ends the call before any conversion.
    if (FirstField(element, name) == nullptr || value == nullptr) return FALSE;
    std::vector<char> text;
    if (!WideToUtf8(value, &text)) return FALSE;
    return SetField(element, name, text.data()) ? TRUE : FALSE;
}

BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, RV_INT32 value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return SetField(element, name, text) ? TRUE : FALSE;
}

BOOL WXmlParser_SetFieldValue(TiXmlElement* element, const CHAR* name, const GUID& value) {
    char text[64];
    if (!GuidToText(value, text)) return FALSE;
    return SetField(element, name, text) ? TRUE : FALSE;
}

BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, const CHAR* value) {
    return AddField(element, name, value);
}

BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, const WCHAR* value) {
    // The value needs its check before WideToUtf8; testing element and name here too avoids a
    // conversion whose result could not be attached.
    if (element == nullptr || name == nullptr || value == nullptr) return FALSE;
    std::vector<char> text;
    if (!WideToUtf8(value, &text)) return FALSE;
    return AddField(element, name, text.data());
}

BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, RV_INT32 value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return AddField(element, name, text);
}

BOOL WXmlParser_AddFieldValue(TiXmlElement* element, const CHAR* name, const GUID& value) {
    char text[64];
    if (!GuidToText(value, text)) return FALSE;
    return AddField(element, name, text);
}
