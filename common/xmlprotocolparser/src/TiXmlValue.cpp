/*
 * Reads and writes configuration values kept as the text of child elements. The
 * TiXmlGetElementValue readers fetch the text through TiXmlGetValue, then copy or convert it; the
 * returned pointer belongs to the tree and must not outlive the node's value. Typed writers pass
 * through a WithText overload, which formats the value in a stack buffer and hands it to
 * TiXmlSetValue or TiXmlAddValue. Writers return nothing, so a caller can't tell from them that a
 * value was dropped.
 */
#include "xmlprotocolparser/TiXmlValue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "wbaselib/WCharset.h"
#include "wbaselib/WGuidUtil.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace WBASELIB {

namespace {

// The first node is taken whatever its kind: for a nested element Value() is the tag name, for a
// comment its content.
const char* FirstNodeValue(TiXmlElement* element) {
    if (element == nullptr) return nullptr;
    TiXmlNode* node = element->FirstChild();
    return node != nullptr ? node->Value() : nullptr;
}

bool Usable(TiXmlElement* element, const char* name) { return element != nullptr && name != nullptr; }

// The type of value picks the overload, and apply is the set or the add function. The text lives
// only during the call, so apply has to store a copy, as TinyXML does.
template <typename Apply>
void WithText(TiXmlElement* element, const char* name, RV_INT32 value, Apply apply) {
    if (!Usable(element, name)) return;
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    apply(element, name, text);
}

template <typename Apply>
void WithText(TiXmlElement* element, const char* name, double value, Apply apply) {
    if (!Usable(element, name)) return;
    char text[256];
    int n = std::snprintf(text, sizeof(text), "%.3f", value);
    // snprintf returns the length the whole text would need, so a value such as 1e300, with 301
    // digits before the point, is dropped rather than stored cut off.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(text)) return;
    apply(element, name, text);
}

template <typename Apply>
void WithText(TiXmlElement* element, const char* name, const GUID& value, Apply apply) {
    if (!Usable(element, name)) return;
    char text[39];
    if (StringFromGUID2(value, text, sizeof(text)) == 0) return;
    apply(element, name, text);
}

template <typename Apply>
void WithText(TiXmlElement* element, const char* name, const wchar_t* value, Apply apply) {
    if (!Usable(element, name) || value == nullptr) return;
    char text[1024];
    if (ConvertUnicodeToUtf8(value, text, sizeof(text)) <= 0) return;
    apply(element, name, text);
}

}  // namespace

const char* TiXmlGetValue(TiXmlElement* element, const char* name) {
    if (!Usable(element, name)) return nullptr;
    return FirstNodeValue(element->FirstChildElement(name));
}

const char* TiXmlGetValue(TiXmlElement* element, const char* name, char* buf, RV_UINT32 size) {
    const char* text = TiXmlGetValue(element, name);
    // A null buf turns the call into a plain lookup.
    if (text == nullptr || buf == nullptr) return text;
    size_t len = std::strlen(text);
    // The terminator must fit as well: a text of 4 bytes needs size 5. Otherwise buf stays
    // untouched and the result is null, unlike the TiXmlGetElementValue form, which cuts the text.
    if (len >= size) return nullptr;
    std::memcpy(buf, text, len + 1);
    return text;
}

const char* TiXmlGetNextValue(TiXmlElement* element, const char* name) {
    if (!Usable(element, name)) return nullptr;
    return FirstNodeValue(element->NextSiblingElement(name));
}

const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, char* buf, RV_UINT32 size) {
    const char* text = TiXmlGetValue(element, name);
    // Size 0 must leave here, since size - 1 below would wrap to a huge unsigned number.
    if (text == nullptr || buf == nullptr || size == 0) return text;
    size_t len = std::strlen(text);
    // With size 4, "abcdef" is stored as "abc". The cut counts bytes, so it can split a UTF-8
    // character; the returned pointer still shows the whole text.
    if (len > size - 1) len = size - 1;
    std::memcpy(buf, text, len);
    buf[len] = '\0';
    return text;
}

const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, wchar_t* buf, RV_UINT32 size) {
    const char* text = TiXmlGetValue(element, name);
    if (text == nullptr || buf == nullptr) return nullptr;
    if (ConvertUtf8ToUnicode(text, buf, static_cast<RV_INT32>(size)) <= 0) return nullptr;
    return text;
}

const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, RV_INT32& value) {
    const char* text = TiXmlGetValue(element, name);
    // A missing value leaves the caller's variable alone, so it can be preset with a default.
    if (text != nullptr) value = XmlTextToInt32(text);
    return text;
}

const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, GUID& guid) {
    const char* text = TiXmlGetValue(element, name);
    if (text == nullptr) return nullptr;
    wchar_t wide[64];
    if (ConvertUtf8ToUnicode(text, wide, 64) <= 0) return nullptr;
    // GUIDFromString lower-cases the local copy, not the tree's text. A malformed GUID leaves guid
    // as it was while the text is still returned, so a non-null result does not prove that guid
    // was stored.
    GUIDFromString(wide, &guid);
    return text;
}

const char* TiXmlGetElementValue(TiXmlElement* element, const char* name, double& value) {
    const char* text = TiXmlGetValue(element, name);
    // Text that does not start with a number gives 0, and strtod takes the decimal point of the
    // current locale.
    if (text != nullptr) value = std::strtod(text, nullptr);
    return text;
}

void TiXmlSetValue(TiXmlElement* element, const char* name, const char* value) {
    if (!Usable(element, name) || value == nullptr) return;
    TiXmlElement* child = element->FirstChildElement(name);
    if (child == nullptr) {
        TiXmlAddValue(element, name, value);
        return;
    }
    TiXmlNode* first = child->FirstChild();
    // Only a leading text node is overwritten. An empty child gets its first text node; if another
    // kind of node comes first, the new text is linked after it.
    if (first != nullptr && first->ToText() != nullptr) {
        first->SetValue(value);
    } else {
        child->LinkEndChild(new TiXmlText(value));  // the tree owns it
    }
}

void TiXmlAddValue(TiXmlElement* element, const char* name, const char* value) {
    if (!Usable(element, name) || value == nullptr) return;
    // No search for an existing child of this name takes place, so a second add creates a
    // duplicate, and TiXmlGetValue keeps finding the first. The smart pointer owns the child until
    // LinkEndChild takes it over.
    auto child = std::make_unique<TiXmlElement>(name);
    child->LinkEndChild(new TiXmlText(value));
    element->LinkEndChild(child.release());
}

void TiXmlSetElementValue(TiXmlElement* element, const char* name, const char* value) {
    TiXmlSetValue(element, name, value);
}
void TiXmlSetElementValue(TiXmlElement* element, const char* name, const wchar_t* value) {
    // TiXmlSetValue can be passed by its bare name only because it has a single signature; an
    // overload would leave Apply undeducible and stop these calls from compiling. The same holds
    // for TiXmlAddValue.
    WithText(element, name, value, TiXmlSetValue);
}
void TiXmlSetElementValue(TiXmlElement* element, const char* name, RV_INT32 value) {
    WithText(element, name, value, TiXmlSetValue);
}
void TiXmlSetElementValue(TiXmlElement* element, const char* name, const GUID& value) {
    WithText(element, name, value, TiXmlSetValue);
}
void TiXmlSetElementValue(TiXmlElement* element, const char* name, double value) {
    WithText(element, name, value, TiXmlSetValue);
}

void TiXmlAddElementValue(TiXmlElement* element, const char* name, const char* value) {
    TiXmlAddValue(element, name, value);
}
void TiXmlAddElementValue(TiXmlElement* element, const char* name, const wchar_t* value) {
    WithText(element, name, value, TiXmlAddValue);
}
void TiXmlAddElementValue(TiXmlElement* element, const char* name, RV_INT32 value) {
    WithText(element, name, value, TiXmlAddValue);
}
void TiXmlAddElementValue(TiXmlElement* element, const char* name, const GUID& value) {
    WithText(element, name, value, TiXmlAddValue);
}
void TiXmlAddElementValue(TiXmlElement* element, const char* name, double value) {
    WithText(element, name, value, TiXmlAddValue);
}

}  // namespace WBASELIB
