#pragma once
// Base of the notify interfaces: only a virtual destructor. Their callbacks
// have empty default bodies, so an observer overrides only what it needs.
// Observers are not owned by the action that lists them and must be removed
// before they are destroyed; notifications arrive on the meeting thread.
namespace meetingcore {

class INotify {
public:
    virtual ~INotify() = default;
};

}  // namespace meetingcore
