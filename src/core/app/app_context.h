#pragma once
#include "app/prompts.h"
#include "app/shared_state.h"
#include "lang/string_table.h"
#include "tables/row_operations.h"

namespace varnisto {

// What every dialog is given: the shared state, the string table and the way to speak to the user.
struct AppContext {
    SharedState& state;
    StringTable& texts;
    Prompts& prompts;
};

// The paste operations' prompts: the context's message boxes showing its string table's texts.
inline PastePrompts paste_prompts(AppContext& ctx) {
    return {[&ctx](int entry) { ctx.prompts.error(ctx.texts[entry]); },
            [&ctx](int entry) { return ctx.prompts.question(ctx.texts[entry]); }};
}

}  // namespace varnisto
