#pragma once
#include "app/prompts.h"
#include "app/shared_state.h"
#include "lang/string_table.h"

namespace varnisto {

// What every dialog is given: the shared state, the string table and the way to speak to the user.
struct AppContext {
    SharedState& state;
    StringTable& texts;
    Prompts& prompts;
};

}  // namespace varnisto
