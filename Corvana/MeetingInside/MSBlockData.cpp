/*
 * Validates, compares, clears and copies the records of shared items. Each function first looks at
 * the type, because it tells which member of the detail union may be read. Together they define an
 * item's identity: the fields that make it valid and the fields that make two records mean the
 * same item.
 */
#include "MeetingInside/MSBlockData.h"

bool IsInvalidBlockDataInfo(const MSBlockData::DataInfo& info) {
    const auto& d = info.detail;
    switch (info.type) {
        case MSBlockData::WHITEBOARD: return d.whiteBoard.id == 0;
        // A local media share is valid even with user 0; a remote one needs its user.
        case MSBlockData::MEDIASHARE: return !(d.mediaShare.isLocal || info.user != 0);
        case MSBlockData::APPSHARE:
        case MSBlockData::VIDEOSHARE: return info.user == 0;
        case MSBlockData::VIDEOPOLLING: return d.videoPolling.id == 0;
        // A tab bar or an unknown type is never a valid item.
        default: return true;
    }
}

bool IsInvalidBlockData(const MSBlockData* block) {
    // The null test must come first, as the rest reads through the pointer.
    return !block || IsInvalidBlockDataInfo(block->info.dataInfo) || !block->ui || !block->info.viewInfo;
}

bool EqualBlockDataInfo(const MSBlockData::DataInfo& a, const MSBlockData::DataInfo& b) {
    if (a.type != b.type) return false;
    const auto &x = a.detail, &y = b.detail;
    switch (a.type) {
        case MSBlockData::WHITEBOARD: return x.whiteBoard.id == y.whiteBoard.id;
        // One media share per user: a different source or play state is still the same item.
        case MSBlockData::MEDIASHARE: return a.user == b.user;
        // Only zero against nonzero counts: types 1 and 2 of the same user are equal, 0 and 1 are
        // not.
        case MSBlockData::APPSHARE: return a.user == b.user && (x.appShare.type == 0) == (y.appShare.type == 0);
        case MSBlockData::VIDEOSHARE: return a.user == b.user && x.videoShare.channel == y.videoShare.channel;
        case MSBlockData::VIDEOPOLLING:
            return x.videoPolling.type == y.videoPolling.type && x.videoPolling.id == y.videoPolling.id;
        // Types without an identity never match, so two UNKNOW records differ even when identical.
        default: return false;
    }
}

void ResetBlockDataInfo(MSBlockData::DataInfo* info) {
    if (!info) return;
    // Cleared for every type; the type itself stays, so the record can be filled again.
    info->user = 0;
    auto& d = info->detail;
    switch (info->type) {
        case MSBlockData::MEDIASHARE:
            // Playing state and source are left alone.
            d.mediaShare.audio = 0;
            d.mediaShare.video = 0;
            d.mediaShare.isLocal = false;
            break;
        case MSBlockData::APPSHARE:
            // The window handle and the process ID keep their values.
            d.appShare.type = 0;
            d.appShare.audio = 0;
            d.appShare.desktop = 0;
            d.appShare.shareMode = 0;
            break;
        case MSBlockData::VIDEOSHARE: d.videoShare.channel = 0; break;
        case MSBlockData::VIDEOPOLLING:
            // Type, channel and screen of the polling stay.
            d.videoPolling.id = 0;
            d.videoPolling.nextUser = 0;
            d.videoPolling.interval = 0;
            break;
        case MSBlockData::WHITEBOARD: d.whiteBoard.id = 0; break;
        default: break;
    }
}

void ResetBlockDataInfo(MSBlockData::DataInfo* info, const MSBlockData::DataInfo& from) {
    // Differing types leave the target untouched, since copying would fill the wrong union member.
    // The user is not copied for any type.
    if (!info || info->type != from.type) return;
    switch (from.type) {
        case MSBlockData::WHITEBOARD: info->detail.whiteBoard = from.detail.whiteBoard; break;
        case MSBlockData::VIDEOPOLLING: info->detail.videoPolling = from.detail.videoPolling; break;
        case MSBlockData::MEDIASHARE:
            info->detail.mediaShare = from.detail.mediaShare;
            // The source lies outside the union and so needs its own copy.
            info->source = from.source;
            break;
        case MSBlockData::APPSHARE: info->detail.appShare = from.detail.appShare; break;
        case MSBlockData::VIDEOSHARE: info->detail.videoShare.channel = from.detail.videoShare.channel; break;
        default: break;
    }
}
