/*
 * Converts between the small codes carried in audio frame headers and real values, and between two
 * sets of codec identifiers. Unknown input gets a default instead of an error, so callers cannot
 * tell the two apart.
 */
#include "devices/AudioFormat.h"

namespace meetingcore {

unsigned AudioEnum2PackTime(unsigned en) {
    static const unsigned kTimes[] = {10, 20, 40, 60};
    return en < 4 ? kTimes[en] : 40;
}

// A duration without its own code becomes 2, so 30 ms comes back from AudioEnum2PackTime as 40.
unsigned AudioPackTime2Enum(unsigned ms) {
    switch (ms) {
        case 10: return 0;
        case 20: return 1;
        case 60: return 3;
        default: return 2;
    }
}

unsigned AudioEnum2Samplerate(unsigned en) {
    static const unsigned kRates[] = {8000, 16000, 44100, 48000};
    return en < 4 ? kRates[en] : 16000;
}

unsigned AudioSamplerate2Enum(unsigned hz) {
    switch (hz) {
        case 8000: return 0;
        case 44100: return 2;
        case 48000: return 3;
        default: return 1;
    }
}

unsigned AudioEnum2ChannelNum(unsigned en) { return en == 1 ? 2 : 1; }

unsigned AudioChannelNum2Enum(unsigned n) { return n == 2 ? 1 : 0; }

// Each range collapses to one value; AudioCodecV12V0 has to pick a member again from the bit rate.
unsigned AudioCodecV02V1(unsigned id) {
    if (id == 1) return 1;
    if (id >= 4 && id <= 7) return 2;
    if (id >= 8 && id <= 11) return 3;
    return 15;
}

unsigned AudioCodecV12V0(const AudioFrameHeaderV1* header, unsigned len) {
    if (header == nullptr) return 15;
    unsigned codec = header->bCodecID;
    if (codec == 1) return 1;
    if (codec != 2 && codec != 3) return 15;
    RV_UINT32 packTime = AudioEnum2PackTime(header->bDuaration);
    // Unsigned on purpose: a short frame wraps to a rate above every bound.
    RV_UINT32 payload = len - header->bExtlen - AUDIO_FRAME_HEADER_V1_SIZE;
    // Bytes times 8 bits times 1000 ms, over the pack time, gives bits per second. For codec 2, 40
    // payload bytes in 20 ms make 16000, hence 6. The pack time is never 0.
    RV_UINT32 rate = payload * 8000u / packTime;
    if (codec == 2) {
        if (rate <= 8000) return 4;
        if (rate <= 12000) return 5;
        if (rate <= 24000) return 6;
        if (rate <= 32000) return 7;
        return 6;
    }
    if (rate <= 7200) return 8;
    if (rate <= 13200) return 9;
    if (rate <= 18800) return 10;
    return 11;
}

}  // namespace meetingcore
