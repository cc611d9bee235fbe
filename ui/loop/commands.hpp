#pragma once

#include "ui/loop/controls.hpp"

namespace vexlora::ui {

struct AppState;

// Carries out one menu command.
void dispatchCommand(AppState& app, CommandId id);

} // namespace vexlora::ui
