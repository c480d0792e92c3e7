#pragma once
// What the device wrappers read from the application: its configuration store.
#include "runtime/AppConfig.h"
#include "runtime/CVApplication.h"

namespace meetingcore {

inline AppConfig* ApplicationConfig() { return CVApplication::GetInstance()->GetAppConfig(); }

// The client configuration's default room configuration, or null.
inline const RoomConfig* DefaultRoomConfig() {
    const ClientConfig* client = ApplicationConfig()->ReadClientConfig();
    return client ? &client->default_room_config : nullptr;
}

}  // namespace meetingcore
