/*
 * Wraps a LogMgr held by value and forwards logger and writer calls to it, adding reference
 * counting and the interface query.
 */
#pragma once
// The framework's log centre: a reference-counted face of its log manager.
#include <memory>

#include "ILogCenter.h"
#include "LogFileSet.h"
#include "LogMgr.h"
#include "RefCounted.h"

namespace plinthstandin {

class LogCenter : public RefCounted<ILogCenter> {
public:
    explicit LogCenter(std::shared_ptr<LogFileSet> files) : m_mgr(std::move(files)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return AnswerQuery(riid, IID_ILogCenter, ppv); }
    // Points into this object and adds no reference, so it is valid only while the centre lives.
    ILogMgr* GetLogMgr() override { return &m_mgr; }
    RV_INT32 RegisterLogger(const RV_CHAR* name, RV_INT32 mode, RV_INT32 level, RV_INT32 flags) override {
        return m_mgr.RegisterLogger(name, mode, level, flags);
    }
    HRESULT UnregisterLogger(RV_INT32 id) override { return m_mgr.UnregisterLogger(id); }
    HRESULT AddLogWriter(const RV_CHAR* name, ILogWriter* writer) override { return m_mgr.AddLogWriter(name, writer); }
    HRESULT RemoveLogWriter(const RV_CHAR* name, ILogWriter* writer) override {
        return m_mgr.RemoveLogWriter(name, writer);
    }

private:
    // Messages keep a pointer to this manager and use it when deleted, so they must go before the
    // centre does.
    LogMgr m_mgr;
};

}  // namespace plinthstandin
