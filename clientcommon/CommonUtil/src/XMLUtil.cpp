/*
 * Reads a child field or an attribute of an XML element as narrow or wide text. Each getter first
 * fetches a raw pointer, null when the element or name is null, then hands it to a copy or
 * conversion step that accepts null. The std::string and std::wstring forms report false for empty
 * text and leave the output empty on failure.
 */
#include "CommonUtil/XMLUtil.h"

#include <cstring>

#include "CommonUtil/StringUtil.h"
#include "wbaselib/WCharset.h"

namespace commonutil {

namespace {

const char* FieldText(TiXmlElement* element, const char* field) {
    if (element == nullptr || field == nullptr) return nullptr;
    // The null buffer and size 0 mean that just the returned pointer is used.
    return WXmlParser_GetFieldValue(element, field, static_cast<CHAR*>(nullptr), 0);
}

const char* AttrText(TiXmlElement* element, const char* attr) {
    if (element == nullptr || attr == nullptr) return nullptr;
    return element->Attribute(attr);
}

// Copies the whole text or nothing: "abc" needs a size of 4 with its terminator. Empty text counts
// as success here, unlike in the std::string getters.
bool CopyIfShorter(const char* text, char* out, unsigned size) {
    if (text == nullptr || out == nullptr) return false;
    size_t len = std::strlen(text);
    if (len >= size) return false;
    std::memcpy(out, text, len + 1);
    return true;
}

// size counts wide characters. The converter writes straight into out, so a false result does not
// promise unchanged contents.
bool ToWide(const char* text, wchar_t* out, unsigned size) {
    if (text == nullptr || out == nullptr || size == 0) return false;
    return WBASELIB::ConvertUtf8ToUnicode(text, out, static_cast<RV_INT32>(size)) > 0 && out[0] != L'\0';
}

}  // namespace

bool XMLUtil::GetXmlFieldToStringA(TiXmlElement* element, const char* field, std::string* out) {
    if (out == nullptr) return false;
    out->clear();
    if (const char* text = FieldText(element, field)) out->assign(text);
    return !out->empty();
}

bool XMLUtil::GetXmlFieldToStringA(TiXmlElement* element, const char* field, char* out, unsigned size) {
    return CopyIfShorter(FieldText(element, field), out, size);
}

bool XMLUtil::GetXmlFieldToStringW(TiXmlElement* element, const char* field, std::wstring* out) {
    if (out == nullptr) return false;
    // Null text also clears out, so no old value survives a missing field.
    Utf82Unicode(FieldText(element, field), out);
    return !out->empty();
}

bool XMLUtil::GetXmlFieldToStringW(TiXmlElement* element, const char* field, wchar_t* out, unsigned size) {
    return ToWide(FieldText(element, field), out, size);
}

bool XMLUtil::GetXmlAttrToStringA(TiXmlElement* element, const char* attr, std::string* out) {
    if (out == nullptr) return false;
    out->clear();
    if (const char* text = AttrText(element, attr)) out->assign(text);
    return !out->empty();
}

bool XMLUtil::GetXmlAttrToStringA(TiXmlElement* element, const char* attr, char* out, unsigned size) {
    return CopyIfShorter(AttrText(element, attr), out, size);
}

bool XMLUtil::GetXmlAttrToStringW(TiXmlElement* element, const char* attr, std::wstring* out) {
    if (out == nullptr) return false;
    Utf82Unicode(AttrText(element, attr), out);
    return !out->empty();
}

bool XMLUtil::GetXmlAttrToStringW(TiXmlElement* element, const char* attr, wchar_t* out, unsigned size) {
    return ToWide(AttrText(element, attr), out, size);
}

}  // namespace commonutil
