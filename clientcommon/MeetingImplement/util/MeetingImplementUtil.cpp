/*
 * Compares sorted string lists and turns XML elements into text fit for a log. Printing works on a
 * clone: the clone is masked recursively, printed to a string and then logged, so the caller's
 * element keeps its real values.
 */
#include "util/MeetingImplementUtil.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

RV_UINT32 MeetingImplementUtil::debug_flag_ = 0;

namespace {

// Fields whose values never reach a log.
const char* const kSecretNames[] = {"UserPassword", "RoomPassword", "ChairPwd", "Token", "CheckCode", "InviteCode"};
const char kMask[] = "******";

bool IsSecret(const char* name) {
    if (!name) return false;
    for (const char* secret : kSecretNames) {
        if (std::strcmp(name, secret) == 0) return true;
    }
    return false;
}

void MaskSecrets(TiXmlElement* element) {
    for (TiXmlAttribute* attr = element->FirstAttribute(); attr; attr = attr->Next()) {
        // A secret element has all its attributes masked, an ordinary one only those with a secret
        // name. Names are compared exactly, including case.
        if (IsSecret(element->Value()) || IsSecret(attr->Name())) attr->SetValue(kMask);
    }
    if (IsSecret(element->Value())) {
        // Whatever the value's shape (text, nested elements), only the mask remains.
        const bool had_children = element->FirstChild() != nullptr;
        // Clear removes the children but not the attributes, which stay with their masked values.
        // An element that was empty stays empty.
        element->Clear();
        if (had_children) element->LinkEndChild(new TiXmlText(kMask));
        return;
    }
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        MaskSecrets(child);
    }
}

}  // namespace

RV_INT32 MeetingImplementUtil::FindDiffFromRightInLeft(std::vector<std::string>* left, std::vector<std::string>* right,
                                                       std::vector<std::string>* out) {
    if (!left || !right || !out) return 0;
    out->clear();
    // set_difference writes through a plain iterator, so room must exist beforehand. For left a, c
    // and right a, b, c, d, out is sized to 4, receives b and d, and is cut to 2.
    out->resize(std::max(left->size(), right->size()));
    auto end = std::set_difference(right->begin(), right->end(), left->begin(), left->end(), out->begin());
    out->resize(static_cast<size_t>(end - out->begin()));
    return static_cast<RV_INT32>(out->size());
}

std::string MeetingImplementUtil::MaskedXmlText(const TiXmlElement* element) {
    if (!element) return std::string();
    std::unique_ptr<TiXmlNode> copy(element->Clone());
    if (!copy || !copy->ToElement()) return std::string();
    MaskSecrets(copy->ToElement());
    TiXmlPrinter printer;
    // Stream printing leaves out line breaks and indentation, so the element takes one log line.
    printer.SetStreamPrinting();
    copy->Accept(&printer);
    return printer.Str();
}

void MeetingImplementUtil::PrintXml(TiXmlElement* element, bool force) {
    if (!element || !force) return;
    std::string text = MaskedXmlText(element);
    if (!text.empty()) CVC_LOG_A("PrintXml:%s.\n", text.c_str());
}

}  // namespace meetingcore
