#pragma once
// One log line being composed for a named logger. Deleting the message hands
// the finished line to the framework (its file and writers).
#include <cstdarg>
#include <ostream>

// An object that can print itself into a log line.
struct IPrintableObject {
    virtual ~IPrintableObject() = default;
    virtual void PrintTo(std::ostream& out) const = 0;
};

struct ILogMessage {
    virtual ~ILogMessage() = default;
    virtual void Fill(const char* fmt, va_list args) = 0;
    virtual void Fill(const wchar_t* fmt, va_list args) = 0;
    virtual void Fill(IPrintableObject& object) = 0;
    // Further text goes here.
    virtual std::ostream& Stream() = 0;
};
