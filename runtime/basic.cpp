/*
 * Builds the exceptions for run-time errors: raise() throws a RuntimeError whose message joins the
 * code's number to its text.
 */
#include "basic.h"

namespace rt {

namespace {

const char* describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::InvalidProcedureCall:
        return "Invalid procedure call or argument";
    case ErrorCode::Overflow:
        return "Overflow";
    case ErrorCode::SubscriptOutOfRange:
        return "Subscript out of range";
    case ErrorCode::InvalidPropertyValue:
        return "Invalid property value";
    case ErrorCode::InvalidRowValue:
        return "Invalid Row value";
    case ErrorCode::InvalidColValue:
        return "Invalid Col value";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "Application-defined or object-defined error";
}

} // namespace

// Overflow, for instance, reads "Run-time error '6': Overflow".
RuntimeError::RuntimeError(ErrorCode code)
    : std::runtime_error("Run-time error '" + std::to_string(static_cast<int>(code)) + "': " + describe(code))
    , m_code(code)
{
}

void raise(ErrorCode code) { throw RuntimeError(code); }

} // namespace rt
