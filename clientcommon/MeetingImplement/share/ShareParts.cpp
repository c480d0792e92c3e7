/*
 * Gives the parts table two creation functions, one for video polling and one for file sharing,
 * each of which builds an object and returns it only if its Init succeeds.
 */
#include "share/ShareParts.h"

#include "runtime/MeetingPartFactories.h"
#include "share/FileShareComponent.h"
#include "share/MeetingLocalVideoPolling.h"

namespace meetingcore {

void InstallShareParts(MeetingPartFactories* parts) {
    InstallPart(&parts->video_polling,
                [](MeetingDataContainer* data, commonutil::MessageDispatcher* dispatcher) -> MeetingLocalVideoPolling* {
                    auto* polling = new MeetingLocalVideoPolling();
                    // Init reports success as 0. On another result the object is deleted here and
                    // null is returned, so the caller never holds a part that failed to
                    // initialise.
                    if (polling->Init(data, dispatcher) != 0) {
                        delete polling;
                        return nullptr;
                    }
                    return polling;
                });
    InstallPart(&parts->file_share,
                [](IComponentFactory* factory, MeetingDataContainer* data,
                   commonutil::MessageDispatcher* dispatcher) -> FileShareComponent* {
                    auto* share = new FileShareComponent();
                    if (share->Init(factory, data, dispatcher) != 0) {
                        delete share;
                        return nullptr;
                    }
                    return share;
                });
}

}  // namespace meetingcore
