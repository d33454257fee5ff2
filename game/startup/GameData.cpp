/*
 * Loads the game's data tables, checks that they agree with each other, and offers both steps as a
 * command that prints a report and returns an exit code. Loading fills the static tables of the
 * classes that own them and gives back one report for each load step. The cross checks take no
 * input and read those same tables, so they mean something only after a load. The command runs the
 * two in that order, adds the track pieces, and separates tables that failed to load from problems
 * that only count against a strict run.
 */
#include "game/startup/GameData.h"

#include "engine/assets/LayerNames.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Strings.h"
#include "game/common/GameDataJson.h"
#include "game/content/PieceBuilder.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/DailyWord.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/powerups/Chest.h"
#include "game/powerups/TasksData.h"
#include "game/powerups/Upgrades.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

// ---- Loading with reports ----
// ---- Cross checks ----
// ---- The command ----

namespace game {
namespace {

// Counts the entries of the lists, not the keys: two keys holding lists of 2 and 3 entries give 5.
int Total(const auto& mapOfLists) {
    int n = 0;
    for (const auto& [k, list] : mapOfLists)
        n += static_cast<int>(list.size());
    return n;
}

// Wraps one load step so that a failure becomes a report and the steps after it still run. The
// name in `resource` is only a label for the output; `load` decides by itself what it reads.
TableReport Run(const std::string& resource, const std::function<bool()>& load,
                const std::function<int()>& rows) {
    TableReport r;
    r.resource = resource;
    // The capture must exist before `load` runs, since the loaders tell what is wrong through the
    // log and return only a bool.
    engine::LogCapture capture;
    r.loaded = load();
    // Counted after the load, because the row callbacks read what `load` has just filled in.
    r.rows = rows();
    // Warnings and errors are copied into the report, as the capture ends with this function. A
    // table can therefore count as loaded and still carry problems.
    for (const engine::LogEntry& e : capture.entries())
        if (e.level != engine::LogLevel::Info) r.problems.push_back(e);
    return r;
}

} // namespace

// ---- Loading with reports ----

std::vector<TableReport> GameData::LoadAll() {
    // The order of the reports is the order in which the command prints them. A failed table does
    // not stop the ones below it.
    std::vector<TableReport> out;
    // The engine reads the string table; here it is only counted and checked for shape.
    int stringCount = 0;
    const std::string strings = "Text/Strings/" + engine::Strings::language();
    out.push_back(Run(
        strings,
        [&] {
            engine::Strings::SetLanguage(engine::Strings::language());
            // The table is parsed here as well, to look at the type of each value. A missing file
            // or a document that is not an object fails the step with 0 rows.
            gamedata::LoadedResource r = gamedata::LoadResource(strings, gamedata::JsonKind::Object);
            if (!r) {
                engine::Log::Error(strings, ": the string table is missing or not an object of texts");
                return false;
            }
            // An entry that is not a text gives a warning and is left out of the row count, but
            // the table still passes as loaded: 10 entries with one number among them report 9
            // rows and one problem.
            for (const auto& [k, v] : r.doc.items()) {
                if (v.is_string())
                    ++stringCount;
                else
                    engine::Log::Warning(strings, ": \"", k, "\" is not a text");
            }
            return true;
        },
        [&] { return stringCount; }));
    // The mission loader reads its three files in one go, as the start-up sequence does.
    out.push_back(Run(
        "Text/Task/repeatableTasks, storylineTasks, taskTemplates",
        [] {
            // The success of the three files is judged by their results: one empty list is enough
            // to fail the whole step.
            TasksData::LoadFiles();
            return !TasksData::repeatableTasks().empty() && !TasksData::singleuseTasks().empty() &&
                   !TasksData::taskTemplates().empty();
        },
        [] {
            return static_cast<int>(TasksData::repeatableTasks().size() + TasksData::singleuseTasks().size() +
                                    TasksData::taskTemplates().size());
        }));
    out.push_back(Run(
        Upgrades::kResource, [] { return !Upgrades::Load().empty(); },
        [] { return static_cast<int>(Upgrades::upgrades().size()); }));
    out.push_back(Run(
        Characters::kResource, [] { return Characters::LoadFile(); }, [] { return Characters::count(); }));
    out.push_back(Run(
        DailyWord::kResource, [] { return DailyWord::LoadFile(); },
        [] { return static_cast<int>(DailyWord::REWARDS().size()); }));
    out.push_back(Run(
        Chest::kPrizeResource, [] { return Chest::LoadPrizeTables(); },
        [] {
            int n = 0;
            for (const auto& t : Chest::prizeTables())
                n += static_cast<int>(t.size());
            return n;
        }));
    out.push_back(Run(
        Chest::kSymbolWeightResource, [] { return Chest::LoadCharacterSymbolWeight(); },
        [] { return static_cast<int>(Chest::characterSymbolWeight().size()); }));
    out.push_back(Run(
        CharacterThemes::kResource, [] { return CharacterThemes::LoadFile(); },
        [] { return Total(CharacterThemes::characterCustomThemes()); }));
    // One load step covers two resources, the helmet table and its order list, so the label names
    // both.
    out.push_back(Run(
        std::string(Helmets::kResource) + ", " + Helmets::kResource + Helmets::kOrderSuffix,
        [] { return Helmets::Load(); }, [] { return Helmets::count(); }));
    out.push_back(Run(
        HelmetThemes::kResource, [] { return HelmetThemes::Load(); },
        [] { return Total(HelmetThemes::helmetThemes()); }));
    return out;
}

// Drops what the load steps put into the static tables, so a later load does not start from old
// rows.
void GameData::ClearAll() {
    TasksData::Clear();
    Upgrades::Clear();
    Characters::Clear();
    DailyWord::REWARDS().clear();
    Chest::Clear();
    CharacterThemes::Clear();
    Helmets::Clear();
    HelmetThemes::Clear();
    // The strings are not emptied like the tables above; the current language is set again, which
    // keeps the language choice.
    engine::Strings::SetLanguage(engine::Strings::language());
}

// ---- Cross checks ----

std::vector<std::string> GameData::CrossCheck() {
    // Gathers all findings instead of stopping at the first. An empty result means that no check
    // had anything to say. Most loops walk the enum rather than the table, because a row that is
    // absent can only be noticed from the list of expected values.
    std::vector<std::string> problems;
    // `optional` excuses only an empty key. A key that is filled in must have a text in either
    // case, so a misspelled optional key is still reported.
    auto key = [&](const std::string& where, const std::string& k, bool optional = false) {
        if (k.empty()) {
            if (!optional) problems.push_back(where + ": no language key");
            return;
        }
        if (!engine::Strings::Has(k)) problems.push_back(where + ": language key " + k + " has no text");
    };

    for (PropType kind : engine::EnumValues<PropType>()) {
        if (kind == PropType::_notset) continue;
        const std::string where = std::string(Upgrades::kResource) + " " + engine::EnumName(kind);
        const Upgrade* u = Upgrades::Find(kind);
        if (!u) {
            problems.push_back(where + ": no row");
            // The checks below read through `u`, so a missing row is reported once and the rest is
            // skipped.
            continue;
        }
        key(where, u->name);
        key(where, u->nameTwoLines, true);
        key(where, u->description, true);
        key(where, u->mysteryBoxDescription, true);
        // Upgrades without tiers need no prices or durations, so these checks are left out for
        // them.
        if (u->numberOfTiers > 0) {
            if (static_cast<int>(u->durations.size()) < u->numberOfTiers)
                problems.push_back(where + ": fewer durations than tiers");
            if (static_cast<int>(u->pricesRaw.size()) < u->numberOfTiers)
                problems.push_back(where + ": fewer prices than tiers");
            // Starts at 1 to compare each tier with the one before it, and stops at the shorter
            // list so that neither index runs past its end. Prices must rise strictly while
            // durations may stay equal: prices 100, 200, 200 are reported at the third tier,
            // durations 10, 10, 15 pass.
            for (size_t i = 1; i < u->pricesRaw.size() && i < u->durations.size(); ++i)
                if (u->pricesRaw[i] <= u->pricesRaw[i - 1] || u->durations[i] < u->durations[i - 1])
                    problems.push_back(where + ": prices and durations must grow with the tier");
        }
    }

    for (TaskType type : engine::EnumValues<TaskType>()) {
        if (type == TaskType::none) continue;
        const std::string where = std::string("Text/Task/taskTemplates ") + engine::EnumName(type);
        const TaskTemplate* t = TasksData::FindTemplate(type);
        if (!t) {
            problems.push_back(where + ": no template");
            continue;
        }
        key(where, t->description);
        key(where, t->descriptionSingle);
        key(where, t->ultraShortDescription);
        key(where, t->ultraShortDescriptionSingle);
        if (t->taskTarget == TaskTarget::none) problems.push_back(where + ": no task target");
    }
    // Shared by both kinds of task sets. Set numbers in the messages count from 0, unlike the
    // outfit numbers further down, which count from 1.
    auto checkSets = [&](const char* file, const std::vector<TaskSet>& sets) {
        if (sets.empty()) problems.push_back(std::string(file) + ": no sets");
        for (size_t i = 0; i < sets.size(); ++i)
            for (const Task& task : sets[i])
                if (!TasksData::FindTemplate(task.type))
                    problems.push_back(std::string(file) + " set " + std::to_string(i) + ": " +
                                       engine::EnumName(task.type) + " has no template");
    };
    checkSets("Text/Task/storylineTasks", TasksData::singleuseTasks());
    checkSets("Text/Task/repeatableTasks", TasksData::repeatableTasks());

    for (CharacterType ch : engine::EnumValues<CharacterType>()) {
        if (ch == CharacterType::none) continue;
        const std::string where = std::string(Characters::kResource) + " " + engine::EnumName(ch);
        const Characters::Model* m = Characters::Find(ch);
        if (!m) {
            problems.push_back(where + ": no model");
            continue;
        }
        key(where, m->name);
        // Free characters may have any price, including 0; all other unlock types need one above
        // 0.
        if (m->unlockType != Characters::UnlockType::free && m->Price <= 0)
            problems.push_back(where + ": a character that must be unlocked needs a price");
        // A null result means that the character has no outfits, which is not a problem.
        if (const auto* themes = CharacterThemes::TryGetCustomThemesForChar(ch))
            for (size_t i = 0; i < themes->size(); ++i) {
                const std::string tw = std::string(CharacterThemes::kResource) + " " + engine::EnumName(ch) +
                                       " outfit " + std::to_string(i + 1);
                key(tw, (*themes)[i].title);
                key(tw, (*themes)[i].unlockDescription, true);
            }
    }
    // The opposite direction of the loop above, which leaves a character without a model before it
    // gets to the outfits. Outfits of such a character are found here.
    for (const auto& [ch, list] : CharacterThemes::characterCustomThemes())
        if (!Characters::Find(ch))
            problems.push_back(std::string(CharacterThemes::kResource) + ": outfits for " +
                               engine::EnumName(ch) + ", which is not in the catalogue");

    {
        // The reconcile on a copy tells whether the file on disk already agrees with the catalogue.
        const auto saved = Chest::characterSymbolWeight();
        const std::optional<std::string> text = engine::Resources::LoadText(Chest::kSymbolWeightResource);
        // Parsing with exceptions turned off yields a discarded value for broken JSON, and a
        // missing file yields null. Neither is an object, so both leave `onDisk` empty.
        const Json doc = text ? Json::parse(*text, nullptr, false) : Json();
        std::set<CharacterType> onDisk;
        // Keys that do not parse as a character are passed over and do not enter the comparison.
        if (doc.is_object())
            for (const auto& [k, v] : doc.items())
                if (auto ch = engine::EnumParse<CharacterType>(k)) onDisk.insert(*ch);
        std::set<CharacterType> wanted;
        for (CharacterType ch : Characters::WithUnlockType(Characters::UnlockType::symbols))
            wanted.insert(ch);
        // Comparing whole sets catches both directions: a symbol character absent from the file,
        // and a listed character that is unlocked in some other way.
        if (onDisk != wanted)
            problems.push_back(std::string(Chest::kSymbolWeightResource) +
                               ": does not list exactly the characters unlocked by symbols");
        (void)saved;
    }
    // The cast relies on the chest types being numbered from 0 without gaps up to `kTypeCount`.
    for (int k = 0; k < Chest::kTypeCount; ++k) {
        const auto type = static_cast<Chest::Type>(k);
        const std::string where = std::string(Chest::kPrizeResource) + " " + engine::EnumName(type);
        float total = 0.0f;
        for (const Chest::PrizeEntry& e : Chest::GetPrizeTable(type)) {
            total += e.weight;
            if (e.itemType == CelebrationRewardType::_notset)
                problems.push_back(where + ": a prize without a type");
        }
        // Also covers an empty table, whose total stays at 0. Weights 0 and 5 pass, since one
        // prize can still come up.
        if (total <= 0.0f) problems.push_back(where + ": no prize can be drawn");
    }

    // Tallies over all helmets together, because a theme identifier has to be unique across the
    // whole table and not just within one helmet.
    std::map<ThemeIdentifier, int> identifiers;
    for (HelmType h : engine::EnumValues<HelmType>()) {
        if (h == HelmType::notset) continue;
        const std::string where = std::string(Helmets::kResource) + " " + engine::EnumName(h);
        const Helmets::Helm* helm = Helmets::Find(h);
        if (!helm) {
            problems.push_back(where + ": no helmet");
            continue;
        }
        key(where, helm->name);
        key(where, helm->description, true);
    }
    for (const auto& [h, themes] : HelmetThemes::helmetThemes()) {
        const std::string where = std::string(HelmetThemes::kResource) + " " + engine::EnumName(h);
        if (!Helmets::Find(h)) problems.push_back(where + ": themes for a helmet that is not in the table");
        for (const auto& t : themes) {
            key(where, t.powerName);
            ++identifiers[t.identifier];
        }
    }
    for (ThemeIdentifier id : engine::EnumValues<ThemeIdentifier>()) {
        if (id == ThemeIdentifier::none) continue;
        // An identifier that no theme uses has no entry in the map and counts as 0. Both 0 and 2
        // are reported; only exactly 1 passes.
        const int n = identifiers.count(id) ? identifiers[id] : 0;
        if (n != 1)
            problems.push_back(std::string(HelmetThemes::kResource) + ": theme " + engine::EnumName(id) +
                               " is used " + std::to_string(n) + " times");
    }
    if (DailyWord::REWARDS().size() < 5)
        problems.push_back(std::string(DailyWord::kResource) + ": fewer than five days");
    return problems;
}

// ---- The command ----

int GameData::RunValidateData(const std::vector<std::string>& args, std::ostream& out) {
    // Exit codes: 2 for arguments that are not understood, 1 for a missing data directory, a
    // failed load, an unwritable report or any problem under `--strict`, and 0 otherwise.
    bool strict = false;
    std::string reportPath;
    // Options take effect as they are read, so the data directory and the write-back switch are
    // set before any table is loaded. An option that takes a value moves `i` past it; given last,
    // without its value, it ends in the usage branch.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--validate-data") continue;
        if (a == "--strict")
            strict = true;
        else if (a == "--write-back")
            Chest::writeBackReconciled = true;
        else if (a == "--data-dir" && i + 1 < args.size())
            engine::Resources::SetDataDir(args[++i]);
        else if (a == "--report" && i + 1 < args.size())
            reportPath = args[++i];
        else {
            out << "usage: railwild --validate-data [--data-dir DIR] [--strict] [--write-back] [--report "
                   "FILE]\n";
            return 2;
        }
    }
    if (!std::filesystem::is_directory(engine::Resources::DataDir())) {
        out << "No data directory at " << engine::Resources::DataDir() << "\n";
        return 1;
    }
    // Every problem is printed below with its table; echoing the log as well would show it twice.
    engine::Log::SetEcho(false);
    // Must follow the argument loop, which may have changed the data directory.
    engine::LayerNames::Reload();
    out << "Validating game data in " << engine::Resources::DataDir() << "\n";
    bool failed = false;
    size_t reported = 0;
    for (const TableReport& r : LoadAll()) {
        out << (r.loaded ? "  ok    " : "  FAIL  ") << r.resource << ": " << r.rows << " rows\n";
        for (const engine::LogEntry& e : r.problems)
            out << "        " << engine::LogLevelName(e.level) << ": " << e.text << "\n";
        // Only a load that returned false makes the run fail; logged warnings and errors just
        // raise the count.
        failed = failed || !r.loaded;
        reported += r.problems.size();
    }
    // Needs the tables filled by `LoadAll` above.
    const std::vector<std::string> cross = CrossCheck();
    for (const std::string& p : cross)
        out << "  check " << p << "\n";
    reported += cross.size();
    // The track catalogue: every piece file must parse, and the pieces must cover what the
    // selection rules draw from.
    std::vector<std::string> pieceErrors;
    // Files that do not parse leave their messages in `pieceErrors` and fail the run below, while
    // gaps found by `Validate` only count as problems.
    const std::vector<PieceDef> pieces = PieceBuilder::LoadCatalogue(pieceErrors);
    // Flight pieces must cover the longest flight the upgrade table (loaded above) allows.
    const CatalogueNeeds needs = CatalogueNeeds::ForUpgrades(Upgrades::upgrades());
    const std::vector<std::string> missing = PieceBuilder::Validate(pieces, needs);
    out << (pieceErrors.empty() ? "  ok    " : "  FAIL  ") << "Pieces/Catalogue: " << pieces.size()
        << " pieces, flights up to " << static_cast<int>(needs.longestFlight) << " units\n";
    for (const std::string& e : pieceErrors)
        out << "        error: " << e << "\n";
    for (const std::string& m : missing)
        out << "  check " << m << "\n";
    const nlohmann::json counts = PieceBuilder::CatalogueCounts(pieces);
    // The counts are nested, environment first and piece type second, and print as one line for
    // each environment.
    for (const auto& [env, types] : counts.items()) {
        out << "        " << env << ":";
        for (const auto& [type, n] : types.items())
            out << " " << type << " " << n.get<int>();
        out << "\n";
    }
    failed = failed || !pieceErrors.empty();
    reported += pieceErrors.size() + missing.size();
    out << (failed ? "Some tables failed to load" : "Every table loaded") << "; " << reported << " problem"
        << (reported == 1 ? "" : "s") << " reported\n";
    if (!reportPath.empty()) {
        nlohmann::json problems = nlohmann::json::array();
        for (const std::string& e : pieceErrors)
            problems.push_back(e);
        for (const std::string& m : missing)
            problems.push_back(m);
        // Each inner list is a pair that begins with a string, so the JSON library builds an
        // object and not an array. `problems` is the total over all tables and checks, while
        // `pieceProblems` holds only the texts about track pieces.
        const nlohmann::json report = {{"catalogue", counts},
                                       {"pieces", pieces.size()},
                                       {"pieceProblems", problems},
                                       {"problems", reported},
                                       {"failed", failed}};
        std::ofstream file(reportPath);
        file << report.dump(2) << "\n";
        // A file that could not be opened leaves the stream in a failed state, so a single test
        // after the write covers that case too. The command then returns 1 even if the data had no
        // problems.
        if (!file) {
            out << "Cannot write the report to " << reportPath << "\n";
            return 1;
        }
    }
    if (failed) return 1;
    // With every table loaded and 3 problems reported, the result is 0 normally and 1 under
    // `--strict`.
    return strict && reported > 0 ? 1 : 0;
}

} // namespace game
