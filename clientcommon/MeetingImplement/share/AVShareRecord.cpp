// The share component's record operations over its MeetingRecorder.
#include "MeetingCore/IMeetingConfig.h"
#include "avcore/IAudioDevice.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/MeetingDataContainer.h"
#include "share/AVShareComponent.h"

namespace meetingcore {

// Gives the recorder the meeting data, session holder and audio device anew at each start, so it
// works with the current ones. The device may be null.
RV_BOOL AVShareComponent::StartRecord() {
    CVC_LOG_A("%s()\n", "StartRecord");
    IAudioDevice* device = m_local_audio_device.container.device;
    IMeetingConfig* config = Config();
    const AudioParam* audio = config ? config->ReadAudioParam() : nullptr;
    // Playback is started on the configured device before the recorder runs. A negative index, a
    // missing device or missing settings skip this step, and recording is still attempted.
    if (device && audio && audio->play_dev_index >= 0) device->StartPlay(audio->play_dev_index);
    m_recorder.SetParam(m_meeting_data, m_avutil, device);
    return m_recorder.StartRecord();
}

void AVShareComponent::StopRecord() { m_recorder.StopRecord(); }

// One toggle for both directions, chosen by the recorder's own state; in any other state it does
// nothing.
void AVShareComponent::PauseRestoreRecord() {
    switch (m_recorder.GetRecordState()) {
        case RecordParam::RECORDSTATE_RECORDING: m_recorder.PauseRecord(); break;
        case RecordParam::RECORDSTATE_PAUSE: m_recorder.RestoreRecord(); break;
        default: break;
    }
}

int AVShareComponent::GetRecordState() { return m_recorder.GetRecordState(); }

LPCTSTR AVShareComponent::GetRecordFilePath() { return m_recorder.GetRecordFilePath(); }

DWORD AVShareComponent::GetRecordSeconds() { return m_recorder.GetRecordSeconds(); }

void AVShareComponent::SelectPlayDataSource(bool system_play) { m_recorder.SelectPlayDataSource(system_play); }

}  // namespace meetingcore
