/*
 * Constructing a LogCapture passes its own factory to CVCLogUtil::Init, and both create calls of
 * that factory hand out the same MemoryLog. Narrow log lines are formatted and appended to one
 * string under a lock, which Text, Contains and Clear then work on. Destroying the capture
 * releases the log utility while the log object still exists.
 */
#pragma once
// Opens the client log on a log object that keeps every line in memory, so a
// test can read what CVC_LOG_A wrote. One at a time per process.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "IComponentFactory.h"
#include "IWLog.h"
#include "IWLogAllocator.h"
#include "frameworksdk/CVCLogUtil.h"

namespace testlog {

// Reference counts are constant and Release deletes nothing, because the object lives as a member
// of LogCapture.
class MemoryLog : public IWLog {
public:
    virtual ~MemoryLog() = default;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT FormatWriteA(const char* format, va_list args) override {
        char line[16384];
        // Formatting uses a local buffer, so it needs no lock. Output beyond 16383 characters is
        // cut off.
        std::vsnprintf(line, sizeof(line), format, args);
        std::lock_guard<std::mutex> guard(lock_);
        text_ += line;
        return S_OK;
    }
    // Wide lines report success but are dropped, so Text() does not show them.
    HRESULT FormatWriteW(const wchar_t*, va_list) override { return S_OK; }

    std::string Text() {
        std::lock_guard<std::mutex> guard(lock_);
        return text_;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        text_.clear();
    }

private:
    std::mutex lock_;
    std::string text_;
};

// Answers the component factory and the log allocator; every log it makes is `log`.
class LogFactory : public IComponentFactory, public IWLogAllocator {
public:
    virtual ~LogFactory() = default;
    explicit LogFactory(MemoryLog* log) : log_(log) {}
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Each cast selects the base whose interface was asked for, since the two bases have
        // different addresses within the object.
        if (iid == IID_IComponentFactory) {
            *ppv = static_cast<IComponentFactory*>(this);
        } else if (iid == IID_IWLogAllocator) {
            *ppv = static_cast<IWLogAllocator*>(this);
        } else {
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateComponent(REFCLSID, REFIID, IUnknown*, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreateLog(const WCHAR*, RV_INT32, RV_INT32, IWLog** ppLog) override {
        *ppLog = log_;
        return S_OK;
    }
    HRESULT CreateLog2(const WCHAR*, RV_INT32, RV_INT32, BOOL, IWLog** ppLog) override {
        *ppLog = log_;
        return S_OK;
    }

private:
    MemoryLog* log_;
};

class LogCapture {
public:
    LogCapture() { commonutil::CVCLogUtil::Init(static_cast<IComponentFactory*>(&factory_), "Corvana", 0); }
    // The body runs before the members are destroyed, so the log and factory are still valid
    // during Release.
    ~LogCapture() { commonutil::CVCLogUtil::Release(false); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() { return log_.Text(); }
    void Clear() { log_.Clear(); }
    bool Contains(const std::string& piece) { return Text().find(piece) != std::string::npos; }

private:
    // Must stay declared before factory_, which is initialised with its address.
    MemoryLog log_;
    LogFactory factory_{&log_};
};

}  // namespace testlog
