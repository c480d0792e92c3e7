#pragma once
// Process-wide helpers of the meeting runtime: the debug level, the XML print
// of protocol commands and a sorted list difference.
#include <string>
#include <vector>

#include "wbaselib/rvtypes.h"

class TiXmlElement;

namespace meetingcore {

class MeetingImplementUtil {
public:
    // The debug level; written once at start-up before any reader runs.
    static RV_UINT32 debug_flag_;

    // The strings of a sorted right that a sorted left lacks, into out (a
    // string n times in right and m times in left appears n - m times).
    // Returns the number written; 0 for a null argument.
    static RV_INT32 FindDiffFromRightInLeft(std::vector<std::string>* left, std::vector<std::string>* right,
                                            std::vector<std::string>* out);

    // Logs the element when force is set, secrets masked.
    static void PrintXml(TiXmlElement* element, bool force);

    // The element as XML text with the value of every secret element or
    // attribute replaced by a mask; the names stay. Empty for null.
    static std::string MaskedXmlText(const TiXmlElement* element);
};

}  // namespace meetingcore
