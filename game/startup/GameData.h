#pragma once
// The static game tables as one set: loading them all in start-up order with a report per table,
// the checks that tie the tables to each other and to the string table, and the content author's
// command `railwild --validate-data [--data-dir DIR] [--strict] [--write-back]`.

#include "engine/core/Log.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace game {

struct TableReport {
    std::string resource;
    bool loaded = false; ///< false when the table could not be read at all
    int rows = 0;
    std::vector<engine::LogEntry> problems; ///< warnings and errors logged while it loaded
};

class GameData {
public:
    /// Loads every table in start-up order (missions, upgrades, characters, daily word, chests,
    /// character themes, helmets, helmet themes) and reports on each.
    static std::vector<TableReport> LoadAll();
    /// Problems between tables once all are loaded: language keys without text, enumeration members
    /// with no row, helmet theme identifiers used twice or never, symbol weights that the reconcile
    /// would change, tables that hold nothing. Empty when the data is complete.
    static std::vector<std::string> CrossCheck();
    /// Forgets every table (tests).
    static void ClearAll();

    /// The command: prints each table's row count and problems. Returns 1 when a table failed to
    /// load (or, with --strict, when anything was reported), 2 on a bad command line, else 0.
    static int RunValidateData(const std::vector<std::string>& args, std::ostream& out);
};

} // namespace game
