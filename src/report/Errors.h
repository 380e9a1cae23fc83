// Failures are exceptions that carry a message text (the text users see).
#pragma once
#include <stdexcept>
#include <string>

namespace qm {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};

// A text that does not convert to a number: '"abc" is an invalid integer'.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The report refused a request (too many pages, unwritable export target, ...).
class EReportError : public Exception {
public:
    using Exception::Exception;
};

} // namespace qm
