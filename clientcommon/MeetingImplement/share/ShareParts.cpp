#include "share/ShareParts.h"

#include "runtime/MeetingPartFactories.h"
#include "share/MeetingLocalVideoPolling.h"

namespace meetingcore {

void InstallShareParts(MeetingPartFactories* parts) {
    InstallPart(&parts->video_polling,
                [](MeetingDataContainer* data, commonutil::MessageDispatcher* dispatcher) -> MeetingLocalVideoPolling* {
                    auto* polling = new MeetingLocalVideoPolling();
                    if (polling->Init(data, dispatcher) != 0) {
                        delete polling;
                        return nullptr;
                    }
                    return polling;
                });
}

}  // namespace meetingcore
