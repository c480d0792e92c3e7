#pragma once

namespace commonutil {

// Receiver of one kind of argument. No pump looks at the result.
template <class Arg>
class IHandler {
public:
    virtual ~IHandler() = default;
    virtual bool HandleProcess(Arg arg) = 0;
};

}  // namespace commonutil
