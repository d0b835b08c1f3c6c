#pragma once

#include <stdexcept>
#include <string>

// Errors raised by the value types. Callers that must tell a range violation from a text
// that is no number catch the specific type; everything else can catch TValueError.
class TValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A number does not fit the requested type (the message names the number and the type).
class TValueRangeError : public TValueError {
  public:
    using TValueError::TValueError;
};

// A text is not a number of the requested kind (the message quotes the text).
class TValueConversionError : public TValueError {
  public:
    using TValueError::TValueError;
};

// An operation gave up because its result would be inconsistent with its input.
class TValueAbortError : public TValueError {
  public:
    using TValueError::TValueError;
};
