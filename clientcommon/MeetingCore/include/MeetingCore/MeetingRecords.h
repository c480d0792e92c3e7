#pragma once
// Every record of the meeting model.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/CallRecords.h"
#include "MeetingCore/ChannelRecords.h"
#include "MeetingCore/ClientRecords.h"
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/DeviceRecords.h"
#include "MeetingCore/LayoutRecords.h"
#include "MeetingCore/LoginRecords.h"
#include "MeetingCore/MeetingTypes.h"
#include "MeetingCore/RoleRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "MeetingCore/UserRecords.h"
