#pragma once
// Named only as the result of IAppComponent::GetCheckUpdateAction, which is
// always null; it has no operations.
namespace meetingcore {

class ICheckUpdateAction {
protected:
    ~ICheckUpdateAction() = default;
};

}  // namespace meetingcore
