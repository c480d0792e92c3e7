#pragma once
// The endpoint types a session scenario runs over when it holds for both:
// the session classes over the stand-in network layer (LocalEndpoint) and
// the component created through the stand-in core (ComponentEndpoint). A
// test program that uses them installs tamtest::Framework.
#include <string>

#include "ComponentEndpoint.h"
#include "LocalEndpoint.h"

namespace sessiontest {

template <class Endpoint>
const char* EndpointName();
template <>
inline const char* EndpointName<LocalEndpoint>() {
    return "Local";
}
template <>
inline const char* EndpointName<comptest::ComponentEndpoint>() {
    return "Component";
}

using EveryEndpoint = ::testing::Types<LocalEndpoint, comptest::ComponentEndpoint>;

// Typed cases are named by endpoint (and by whatever else the type adds).
struct EndpointTypeNames {
    template <class T>
    static std::string GetName(int) {
        return EndpointName<T>();
    }
};

}  // namespace sessiontest
