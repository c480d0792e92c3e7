/*
 * Records captured audio into a file and plays a file back with delay detection. While recording,
 * the device pushes data into OnAudioData, which writes it to the open file. A playback result
 * arrives in HandleDelayDetectCallBack, is posted to the dispatcher and reaches the observer
 * through HandleProcess. SetAudioDevice must come before either start, and Init before a playback
 * whose result is wanted.
 */
#include "devices/AudioTestImpl.h"

#include <cstring>

#include "CommonUtil/MessageDispatcher.h"

namespace meetingcore {

AudioTestImpl::~AudioTestImpl() {
    // The component must not call a freed sink or callback.
    if (m_bRecordState) StopRecordingFile();
    if (m_bPlayState) StopPlayingFile();
    if (m_pMsgDispatcher) {
        m_pMsgDispatcher->RemoveMsgHandler(kPlayingResultMessage);
        m_pMsgDispatcher->RemoveMsgHandler(this);
    }
}

bool AudioTestImpl::Init(commonutil::MessageDispatcher* dispatcher) {
    if (!dispatcher) return false;
    m_pMsgDispatcher = dispatcher;
    m_pMsgDispatcher->RegistMsgHandler(this);
    m_pMsgDispatcher->AddMsgHandler(GetHandlerIdentifier(), this);
    m_pMsgDispatcher->AddMsgHandler(kPlayingResultMessage, this);
    return true;
}

void AudioTestImpl::SetNotify(IAudioTestNotify* pSoundNofity) { m_pSoundNofity = pSoundNofity; }

// Null is ignored, so the previous device stays in use.
void AudioTestImpl::SetAudioDevice(IUnknown* pAudioDevice) {
    // The hub hands out the component itself, which is its IAudioDevice face.
    if (pAudioDevice) m_pAudioDevice = static_cast<IAudioDevice*>(pAudioDevice);
}

// The zero fill supplies the terminator: a path of 1023 bytes fits, one of 1024 is refused.
bool AudioTestImpl::CopyPath(const TCHAR* path, char (&buffer)[kPathCapacity]) {
    std::memset(buffer, 0, sizeof(buffer));
    size_t length = strnlen(path, kPathCapacity);
    if (length >= kPathCapacity) return false;
    std::memcpy(buffer, path, length);
    return true;
}

bool AudioTestImpl::StartRecordingFile(RV_INT32 nDevIndex, const TCHAR* pszFilePath) {
    WAVEFORMATEX format{};
    char path[kPathCapacity];
    bool ok = false;
    // The order matters: the file needs the capture format to open, and it must be open before the
    // sink is added, because data may arrive from then on. A failure at any step is undone by
    // StopRecordingFile.
    if (m_pAudioDevice && pszFilePath && CopyPath(pszFilePath, path) &&
        m_pAudioDevice->StartCapture(nDevIndex) != E_FAIL && m_pAudioDevice->GetCapWaveFormat(&format) != E_FAIL &&
        m_objSoundFile.Open(path, &format) && m_pAudioDevice->AddCapDataSink(this, 0) == 0) {
        m_bRecordState = true;
        ok = true;
    }
    if (!ok) StopRecordingFile();
    return ok;
}

void AudioTestImpl::StopRecordingFile() {
    // The sink goes before the file is closed, so no data is written to a closed file.
    if (m_pAudioDevice) m_pAudioDevice->RemoveCapDataSink(this);
    m_bRecordState = false;
    m_objSoundFile.Close();
}

bool AudioTestImpl::StartPlayingFile(const TCHAR* pszFilePath, RV_INT32 nCapDev, RV_INT32 nPlayDev) {
    char path[kPathCapacity];
    if (!pszFilePath || !m_pAudioDevice || !CopyPath(pszFilePath, path)) return false;
    m_pAudioDevice->StartCapture(nCapDev);
    m_pAudioDevice->StartPlay(nPlayDev);
    // This result alone decides whether playback counts as started; those of the two device starts
    // are not checked.
    if (m_pAudioDevice->PlayFileWithDelayDetect(path, static_cast<RV_UINT32>(std::strlen(path)), this) != 0) {
        return false;
    }
    m_bPlayState = true;
    return true;
}

// The playing state ends here, not when the result arrives, so IsPlaying stays true until this is
// called.
void AudioTestImpl::StopPlayingFile() {
    if (m_pAudioDevice && m_bPlayState) m_pAudioDevice->StopPlayFile();
    m_bPlayState = false;
}

RV_INT32 AudioTestImpl::OnAudioData(BYTE* pbData, RV_UINT32 dwDataLen, RV_UINT) {
    if (pbData && dwDataLen > 0)
        m_objSoundFile.Write(reinterpret_cast<const char*>(pbData), static_cast<RV_INT32>(dwDataLen));
    return 0;
}

// Posts instead of calling the observer, which moves the result off the component's thread. The
// state travels in the message's l field; the delay is dropped.
RV_INT32 AudioTestImpl::HandleDelayDetectCallBack(DELAY_DETECT_STATE succ, RV_INT32) {
    if (m_pMsgDispatcher) {
        m_pMsgDispatcher->PostToDispatcher(GetHandlerIdentifier(), kPlayingResultMessage, 0, static_cast<LPARAM>(succ),
                                           0);
    }
    return 0;
}

bool AudioTestImpl::HandleProcess(commonutil::Message* msg) {
    if (!msg) return true;
    if (msg->message == kPlayingResultMessage && m_pSoundNofity) {
        m_pSoundNofity->OnPlayingResult(static_cast<PlayingResult>(msg->l));
    }
    // Freed only after the observer has been given the result read from it.
    if (m_pMsgDispatcher) m_pMsgDispatcher->FreeMsg(msg);
    return true;
}

}  // namespace meetingcore
