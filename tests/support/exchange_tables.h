#pragma once
// The five tables filled to their last row with texts a CSV file finds hard: quotes,
// delimiters, line breaks, formula starts, outer blanks and non-ASCII letters. The enabled
// rules pass every table's check; disabled ones carry odd texts in checked fields too.
#include <string>
#include <vector>

#include "exchange/table_exchange.h"

namespace varnisto::test {

// The odd texts, each used as a Mnemonic in turn.
const std::vector<std::string>& odd_texts();

// All five tables full.
exchange::ProjectTables full_odd_tables();

}  // namespace varnisto::test
