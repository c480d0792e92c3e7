// The room's recorder front over a meeting that has its share component: the
// application started on the stand-in core with the audio device and screen
// recorder stand-ins, the room's features made on the meeting's container
// and the local user holding every right; the recording's file is looked at
// in the record folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "AVShareTestEnv.h"
#include "FeatureTestSupport.h"
#include "room/MeetingRoomShared.h"
#include "share/MeetingRecorder.h"

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

using meetingcore::RecordParam;

class RecorderFront : public avsharetest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NE(mkdtemp(folder), nullptr);
        RecordParam param;
        param.record_type = RecordParam::RECORDTYPE_WMA;
        param.record_path = folder;
        data->GetMeetingConfig()->WriteRecordParam(param);
        avsharetest::WriteRoom(data, avsharetest::RoomSetup());
        meetingcore::RoomUserInfo local = roomtest::User(data->GetUserManager()->GetLocalUserID());
        data->GetUserManager()->SetLocalUser(&local);
        room = meetingcore::FindRoomOf(data);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->InitMeeting());
        room->OnMeetingServerMessage(roomtest::RoleTableCommand({{"attendee", roomtest::AllPermissions()}}).get());
        recorder = featuretest::FeatureOf<meetingcore::IMeetingRecorderAction>(
            room, &meetingcore::MeetingRoomFeatures::meeting_recorder);
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override {
        if (recorder) recorder->StopRecord();
        AppFixture::TearDown();
        std::string command = std::string("rm -rf '") + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    char folder[32] = "/tmp/corvana-front-XXXXXX";
    meetingcore::MeetingRoom* room = nullptr;
    meetingcore::IMeetingRecorderAction* recorder = nullptr;
};

TEST_F(RecorderFront, StartsPausesAndStopsTheShareComponentsRecording) {
    ASSERT_NE(data->av_share, nullptr);
    ASSERT_EQ(recorder->StartRecord(), 1);
    EXPECT_EQ(recorder->GetRecordState(), RecordParam::RECORDSTATE_RECORDING);
    EXPECT_EQ(recorder->GetRecordState(), data->av_share->GetRecordState());
    const std::string path = recorder->GetRecordFilePath();
    EXPECT_EQ(path.rfind(std::string(folder) + "/", 0), 0u) << path;
    EXPECT_EQ(path, data->av_share->GetRecordFilePath());
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;

    recorder->PauseRestoreRecord();
    EXPECT_EQ(recorder->GetRecordState(), RecordParam::RECORDSTATE_PAUSE);
    recorder->PauseRestoreRecord();
    EXPECT_EQ(recorder->GetRecordState(), RecordParam::RECORDSTATE_RECORDING);

    recorder->StopRecord();
    EXPECT_EQ(recorder->GetRecordState(), RecordParam::RECORDSTATE_NONE);
    EXPECT_EQ(data->av_share->GetRecordState(), RecordParam::RECORDSTATE_NONE);
    EXPECT_EQ(recorder->GetRecordFilePath(), path);  // the last file stays named
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
}

}  // namespace
