#pragma once
// The microphone and loudspeaker test: records the microphone into a WAV
// file and plays a file back through the audio device with delay detection,
// reporting the playback's outcome to one observer as message 1012 on the
// application dispatcher's thread.
//
// Threads: OnAudioData and HandleDelayDetectCallBack run on the audio
// component's threads; everything else on the dispatcher's (GUI) thread.
// The component calls neither once the sink is removed or the file playback
// stopped, which StopRecordingFile, StopPlayingFile and the destructor do
// before the file is closed or the object goes.
#include "CommonUtil/CSoundFile.h"
#include "CommonUtil/IMsgHandler.h"
#include "MeetingCore/IAudioTest.h"
#include "avcore/IAudioDevice.h"

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class AudioTestImpl : public IAudioTest,
                      public IAudioDataSink,
                      public IAudioDeviceCallback,
                      public commonutil::IMsgHandler {
public:
    static constexpr RV_UINT32 kPlayingResultMessage = 1012;
    static constexpr size_t kPathCapacity = 1024;

    AudioTestImpl() = default;
    AudioTestImpl(const AudioTestImpl&) = delete;
    AudioTestImpl& operator=(const AudioTestImpl&) = delete;
    // Stops a running recording and playback, then leaves the dispatcher.
    ~AudioTestImpl() override;

    // False for a null dispatcher.
    bool Init(commonutil::MessageDispatcher* dispatcher);

    void SetNotify(IAudioTestNotify* pSoundNofity) override;
    void SetAudioDevice(IUnknown* pAudioDevice) override;
    // False for a path of 1024 bytes or more.
    bool StartRecordingFile(RV_INT32 nDevIndex, const TCHAR* pszFilePath) override;
    void StopRecordingFile() override;
    bool IsRecording() override { return m_bRecordState; }
    bool StartPlayingFile(const TCHAR* pszFilePath, RV_INT32 nCapDev, RV_INT32 nPlayDev) override;
    void StopPlayingFile() override;
    bool IsPlaying() override { return m_bPlayState; }

    RV_INT32 OnAudioData(BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT dwUserData) override;
    RV_INT32 HandleDelayDetectCallBack(DELAY_DETECT_STATE succ, RV_INT32 nDelay) override;
    bool HandleProcess(commonutil::Message* msg) override;

private:
    // Copies path into buffer; false when it does not fit.
    static bool CopyPath(const TCHAR* path, char (&buffer)[kPathCapacity]);

    bool m_bRecordState = false;
    bool m_bPlayState = false;
    commonutil::CSoundFile m_objSoundFile;
    IAudioDevice* m_pAudioDevice = nullptr;  // not owned; the caller keeps it alive
    commonutil::MessageDispatcher* m_pMsgDispatcher = nullptr;
    IAudioTestNotify* m_pSoundNofity = nullptr;  // not owned
};

}  // namespace meetingcore
