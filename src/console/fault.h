// The faults that end the program through the error procedure. The console and the
// number helpers raise them; ScreenFlow::run catches them in one place.
#pragma once

#include <string_view>

namespace nova {

enum class FaultKind { IllegalFunctionCall, Overflow, DivisionByZero, TypeMismatch };

constexpr std::string_view faultMessage(FaultKind kind) {
  switch (kind) {
    case FaultKind::IllegalFunctionCall: return "Illegal function call";
    case FaultKind::Overflow: return "Overflow";
    case FaultKind::DivisionByZero: return "Division by zero";
    case FaultKind::TypeMismatch: return "Type mismatch";
  }
  return "Internal error";
}

struct Fault {
  FaultKind kind;
};

[[noreturn]] inline void raise(FaultKind kind) { throw Fault{kind}; }

// Thrown by Console::end and at the end of the error procedure; caught only by main
// (and by tests), after which the terminal is restored and the process exits.
struct ProgramExit {
  int status;
};

}  // namespace nova
