#pragma once
// The communication parameters by name, for scripts: each parameter of ParGen.xml as a key (its
// element name, or the dialog's label) and its value as the dialog shows it ("192.168.4.20",
// "19200", "EVEN", "Y"), read and written through the same readings as the dialog.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/par_gen_format.h"
#include "lang/string_table.h"
#include "params/par_gen.h"

namespace varnisto {

// How a key's value is shown and typed.
enum class ParGenKeyKind {
    Address,  // the four bytes of an address as one dotted value
    Byte,     // one byte of an address, as typed
    Text,     // an edit field, as typed
    List,     // a list's item text
    Flag,     // a check box: "Y" or "N"
};

// One key: its name, what it holds, its element (the first byte's for an address) and the
// string-table entry of its label in the dialog (0 for none of its own).
struct ParGenKey {
    const char* name;
    ParGenKeyKind kind;
    ParGenElement element;
    int label_entry;
};

// Every key, in the order of the file: the three addresses, then each element by its name.
std::span<const ParGenKey> par_gen_keys();

// A key found for a name, or why none was.
struct ParGenKeyMatch {
    const ParGenKey* key = nullptr;
    std::string error;  // set when `key` is null: unknown, or a label that names several
};

// The key named `name`: an element or address name exactly (MTCPs_IP, ModbusM_BAUDRATE), in
// any letter case, or the dialog's label in `texts` ("Baudrate"), blanks and case ignored.
ParGenKeyMatch find_par_gen_key(std::string_view name, const StringTable& texts);

// The value of `key` in `p` as the dialog shows it; a list index no item has gives "".
std::string shown_value(const ParGen& p, const ParGenKey& key);

// Sets `key` in `p` from a value as the dialog shows it; why it cannot be, when it cannot
// (a list text the list does not hold, a flag that is neither yes nor no, an address not of
// four parts). The dialog's own check is not run here.
std::optional<std::string> set_shown_value(ParGen& p, const ParGenKey& key, std::string_view value);

// What a set of assignments did: the first refusal, and whether it was a misuse (an
// assignment without "=", an unknown key) rather than a value refused.
struct ParGenAssignment {
    std::string error;
    bool usage = false;
    bool ok() const { return error.empty(); }
};

// Applies "KEY=VALUE" assignments to `p` in order, then the dialog's data check; `p` is
// changed only when every assignment and the check pass.
ParGenAssignment assign_parameters(ParGen& p, const std::vector<std::string>& assignments,
                                   const StringTable& texts);

}  // namespace varnisto
