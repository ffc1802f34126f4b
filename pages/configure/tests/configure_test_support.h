// What the tests of menu 2 share: the failure boxes shown so far.
#pragma once

#include <cstddef>

namespace tvx::pages::testing {

// Read/write failure boxes (the plug-in's message box) shown so far.
std::size_t FailureBoxes();
// The next `count` failure boxes are answered with their button (a further
// one fails the test).
void AnswerFailureBoxes(std::size_t count);

}  // namespace tvx::pages::testing
