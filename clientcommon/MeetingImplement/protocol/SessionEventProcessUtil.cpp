/*
 * Reads a received element's command id, refusing a null output pointer first.
 */
#include "protocol/SessionEventProcessUtil.h"

#include "CommonUtil/XMLUtil.h"

namespace meetingcore {

bool ReadCommandId(TiXmlElement* cmd, RV_UINT32* id) {
    return id && commonutil::XMLUtil::GetXmlAttrValue(cmd, "id", id, 0u);
}

}  // namespace meetingcore
