/*
 * Fills the runtime's hook table with functions that create and drive the local device hub, the
 * audio test and the screen-share component, plus a plain function for terminal device names. The
 * lambdas capture nothing and get the object they work on as an argument, so no state is kept
 * here. The hub and the audio test are created bare and set up later through their init hooks,
 * while the share component is created and initialised in one step. A null table is ignored.
 */
#include "devices/DeviceParts.h"

#include "devices/AVDeviceUtil.h"
#include "devices/AppAVDevice.h"
#include "devices/AppShareComponent.h"
#include "devices/AudioTestImpl.h"
#include "runtime/MeetingPartFactories.h"

namespace meetingcore {

void InstallDeviceParts(MeetingPartFactories* parts) {
    if (!parts) return;
    InstallPart(&parts->device_hub, [] { return new AppAVDevice(); });
    parts->device_hub.pre_init = [](AppAVDevice* hub) { return static_cast<RV_INT32>(hub->PreInit()); };
    parts->device_hub.init = [](AppAVDevice* hub, commonutil::MessageDispatcher* dispatcher) { hub->Init(dispatcher); };
    parts->device_hub.release = [](AppAVDevice* hub) { hub->Release(); };
    parts->device_hub.check_change = [](AppAVDevice* hub, bool audio, bool video) {
        return hub->CheckAVDeviceChange(audio, video);
    };

    InstallPart(&parts->audio_test, [] { return new AudioTestImpl(); });
    parts->audio_test.init = [](AudioTestImpl* test, commonutil::MessageDispatcher* dispatcher) {
        test->Init(dispatcher);
    };

    InstallPart(&parts->app_share,
                [](IComponentFactory* factory, ITamblin2* tamblin, MeetingDataContainer* container,
                   commonutil::MessageDispatcher* dispatcher) -> AppShareComponent* {
                    auto* share = new AppShareComponent();
                    // Any result but S_OK, even another success code, deletes the half-built
                    // object, so the caller gets a ready component or null.
                    if (share->Init(factory, tamblin, container, dispatcher) != S_OK) {
                        delete share;
                        return nullptr;
                    }
                    return share;
                });

    parts->terminal_device_info = &AVDeviceUtil::GetTerminalAVDeviceInfo;
}

}  // namespace meetingcore
