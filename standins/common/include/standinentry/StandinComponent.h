#pragma once
// The component plumbing every stand-in class shares, so that a class states
// only its interfaces and its behaviour:
//
//   class WebRequest final : public standinentry::Component<meetingcore::IWebRequest> {
//   public:
//       WebRequest() : Component(g_live) {}
//   private:
//       void* Face(REFIID riid) override {
//           return riid == IID_IWebRequest ? static_cast<meetingcore::IWebRequest*>(this) : nullptr;
//       }
//   };
//
// One reference count for every interface, created with the creator's one
// reference and deleted by the last Release; never aggregated, so the
// non-delegating face answers for the object itself. The library's count of
// live objects (a counter the library owns) holds the object from before
// the derived constructor runs until every member is gone.
#include <atomic>

#include "INonDelegatingUnknown.h"

namespace standinentry {

// The non-delegating face of an object that is never aggregated: each call
// goes to the object's own IUnknown. Derived names the class that has it.
template <class Derived>
class Unaggregated : public INonDelegatingUnknown {
public:
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override { return Self()->QueryInterface(riid, ppv); }
    ULONG NonDelegatingAddRef() override { return Self()->AddRef(); }
    ULONG NonDelegatingRelease() override { return Self()->Release(); }

protected:
    Unaggregated() = default;
    ~Unaggregated() = default;

private:
    Derived* Self() { return static_cast<Derived*>(this); }
};

// A component object with the interfaces Primary and Others. QueryInterface
// answers IID_IUnknown with Primary and every other identifier with what
// Face gives (null: E_NOINTERFACE), adding one reference to this object.
template <class Primary, class... Others>
class Component : public Primary, public Others..., public Unaggregated<Component<Primary, Others...>> {
public:
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown ? static_cast<Primary*>(this) : Face(riid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    // live counts this object while it exists; it outlives the object.
    explicit Component(std::atomic<int>& live) : m_live(live) { ++m_live; }
    virtual ~Component() { --m_live; }

    // The face that answers riid (never IID_IUnknown), or null.
    virtual void* Face(REFIID riid) = 0;

private:
    std::atomic<ULONG> m_refs{1};
    std::atomic<int>& m_live;
};

}  // namespace standinentry
