#pragma once
// Base of every action interface: only a virtual destructor.
namespace meetingcore {

class IAction {
public:
    virtual ~IAction() = default;
};

}  // namespace meetingcore
