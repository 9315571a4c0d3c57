#pragma once
// Handlers that may meet a record-store error run inside this guard: the error's text is
// shown (OK, no icon, "Lineary") and the command stops; nothing ends the program.
#include <functional>

class QWidget;

// Returns false when the command was stopped by an error.
bool RunGuarded(const std::function<void()>& handler, QWidget* parent = nullptr);
