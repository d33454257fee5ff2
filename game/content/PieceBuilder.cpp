#include "game/content/PieceBuilder.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/common/Parking.h"
#include "game/content/PieceArt.h"
#include "game/track/Track.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

// Sections: parsing, prefab building, validation.

namespace game {

namespace {

using nlohmann::json;

constexpr int kLanes = 3;
constexpr int kRampLayer = 16;
constexpr int kHitLayer = 8;           // "Hit": the obstacle layer the runner's rules read as hits
constexpr float kStandingHead = 10.0f; // top of a standing runner's trigger capsule
constexpr float kTripHop = 8.0f;       // height of the hop when a runner trips on a low obstacle

std::string TrimSpaces(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool ParseBool(const std::string& v, bool& out) {
    if (v == "yes" || v == "true")
        out = true;
    else if (v == "no" || v == "false")
        out = false;
    else
        return false;
    return true;
}

bool ParseFloat(const std::string& v, float& out) {
    try {
        size_t used = 0;
        out = std::stof(v, &used);
        return used == v.size();
    } catch (...) {
        return false;
    }
}

// Sizes and weights from data are bounded: a piece 1e7 long dresses two million sleepers, and a
// weight of 1e9 fills the selection table with a billion entries.
constexpr float kMaxPieceLength = 10000.0f;
constexpr int kMaxProbability = 1000;
// Stairs: a jump from the landing (20 more, and the head 10 above the feet) stays under the mine's
// roof at 68.
constexpr float kMaxStairRise = 30.0f;
constexpr float kStairsWidth = 70.0f; ///< as wide as the ground: every lane and the lane changes
constexpr const char* kStairsName = "Stairs";

bool InRange(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

// A bad value is reported and leaves the field as it was. The piece is dropped then, but the
// checks that still run on it to report everything at once divide by its row length.
bool SetFloat(const std::string& v, float& field, float lo, float hi) {
    float parsed = 0.0f;
    if (!ParseFloat(v, parsed) || !InRange(parsed, lo, hi)) return false;
    field = parsed;
    return true;
}

bool ParseInt(const std::string& v, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(v, &used);
        return used == v.size();
    } catch (...) {
        return false;
    }
}

// "hint <z> [arrow <degrees>] [time <seconds>] [helmet] [end] ["text"]": the text, when given, is
// the rest of the line in double quotes.
bool ParseHint(const std::string& value, std::vector<HintDef>& out) {
    HintDef h;
    std::string words = value;
    if (const size_t q = value.find('"'); q != std::string::npos) {
        const size_t close = value.rfind('"');
        if (close == q || close + 1 != value.size()) return false;
        h.displayText = true;
        h.text = value.substr(q + 1, close - q - 1);
        words = value.substr(0, q);
    }
    std::istringstream in(words);
    std::string z, word;
    in >> z;
    if (!ParseFloat(z, h.z) || !InRange(h.z, 0.0f, kMaxPieceLength)) return false;
    while (in >> word) {
        std::string arg;
        if (word == "arrow") {
            in >> arg;
            h.displayMesh = ParseFloat(arg, h.meshDir) && InRange(h.meshDir, -360.0f, 360.0f);
            if (!h.displayMesh) return false;
        } else if (word == "time") {
            in >> arg;
            if (!ParseFloat(arg, h.time) || !InRange(h.time, 0.01f, 60.0f)) return false;
        } else if (word == "helmet") {
            h.allowHelmet = true;
        } else if (word == "end") {
            h.endTutorial = true;
        } else {
            return false;
        }
    }
    out.push_back(h);
    return true;
}

bool KnownCell(char c) {
    return std::string_view(".cBjrT/PamFMbiouDHS").find(c) != std::string_view::npos;
}

// Cells that stand in the runner's way (the first obstacle of a piece, what an opening keeps clear).
bool ObstacleCell(char c) {
    return std::string_view("BjrT/FMbiouDH").find(c) != std::string_view::npos;
}

int LineOf(const PieceGrid& g, size_t row, int fallback) {
    return row < g.rowLines.size() ? g.rowLines[row] : fallback;
}

// Rows a rolling train needs free beyond its car to start from.
size_t RollRows(float rowLength) {
    return static_cast<size_t>(std::ceil(ObstacleSizes::kRollDistance / rowLength - 0.001f));
}

// A ramp cell marks where the slope meets a train: the train must follow it, and the slope runs
// back over the nearer rows of its lane, which must be free and inside the grid.
template <typename Error>
bool CheckRamps(const PieceGrid& g, float rowLength, int fallback, const char* container, Error&& error) {
    bool ok = true;
    const auto& rows = g.rows;
    for (size_t lane = 0; lane < static_cast<size_t>(kLanes); ++lane) {
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row][lane] != '/') continue;
            const std::string where = "ramp in lane " + std::to_string(lane);
            if (row + 1 >= rows.size() || rows[row + 1][lane] != 'T') {
                error(LineOf(g, row, fallback),
                      where + " does not lead onto a train (a 'T' in the row beyond it)");
                ok = false;
            }
            const float top = static_cast<float>(row + 1) * rowLength;
            const float foot = top - ObstacleSizes::kRampRun;
            if (foot < -0.001f) {
                const int need = static_cast<int>(std::ceil(ObstacleSizes::kRampRun / rowLength - 0.001f));
                error(LineOf(g, row, fallback), where + " starts before the " + container +
                                                    ": its slope needs " + std::to_string(need) +
                                                    " rows of the grid up to and including the ramp cell");
                ok = false;
            }
            for (size_t r = row; r-- > 0;) {
                if (static_cast<float>(r + 1) * rowLength <= foot + 0.001f) break;
                const char c = rows[r][lane];
                if (c == '.') continue;
                error(LineOf(g, r, fallback),
                      std::string("cell '") + c + "' in lane " + std::to_string(lane) +
                          " lies under the slope of the ramp on line " +
                          std::to_string(LineOf(g, row, fallback)) + " (a ramp runs back " +
                          std::to_string(static_cast<int>(ObstacleSizes::kRampRun)) +
                          " units over its lane; leave those cells '.')");
                ok = false;
            }
        }
    }
    return ok;
}

// An arc cell lays the coins of a jump whose top is over the barrier in the row beyond it.
template <typename Error> bool CheckArcs(const PieceGrid& g, int fallback, Error&& error) {
    bool ok = true;
    for (size_t lane = 0; lane < static_cast<size_t>(kLanes); ++lane)
        for (size_t row = 0; row < g.rows.size(); ++row) {
            if (g.rows[row][lane] != 'a') continue;
            const char next = row + 1 < g.rows.size() ? g.rows[row + 1][lane] : '.';
            if (std::string_view("jBFboi").find(next) == std::string_view::npos) {
                error(LineOf(g, row, fallback),
                      "coin arc in lane " + std::to_string(lane) +
                          " has no obstacle to jump ('j', 'B', 'F', 'b', 'o' or 'i' in the row beyond it)");
                ok = false;
            }
        }
    return ok;
}

// A rolling train comes from kRollDistance further on: those rows of its lane must be free and in
// the same grid, so it never starts inside another obstacle.
template <typename Error>
bool CheckRollingTrains(const PieceGrid& g, float rowLength, int fallback, Error&& error) {
    bool ok = true;
    const size_t need = RollRows(rowLength);
    for (size_t lane = 0; lane < static_cast<size_t>(kLanes); ++lane)
        for (size_t row = 0; row < g.rows.size(); ++row) {
            if (g.rows[row][lane] != 'M' || (row + 1 < g.rows.size() && g.rows[row + 1][lane] == 'M'))
                continue;
            for (size_t r = row + 1; r <= row + need; ++r) {
                if (r >= g.rows.size()) {
                    error(LineOf(g, row, fallback), "rolling train in lane " + std::to_string(lane) +
                                                        " needs " + std::to_string(need) +
                                                        " free rows beyond it in its grid to roll in from");
                    ok = false;
                    break;
                }
                if (g.rows[r][lane] != '.') {
                    error(LineOf(g, r, fallback),
                          std::string("cell '") + g.rows[r][lane] + "' in lane " + std::to_string(lane) +
                              " lies where the rolling train of line " +
                              std::to_string(LineOf(g, row, fallback)) + " starts; leave those cells '.'");
                    ok = false;
                }
            }
        }
    return ok;
}

template <typename Error> bool CheckCoinLines(const PieceDef& def, Error&& error) {
    bool ok = true;
    for (const CoinLineDef& l : def.coinLines)
        if (l.z < 0.0f || l.z + l.length > def.zSize + 0.001f) {
            error(l.line, "coin line from z " + std::to_string(static_cast<int>(l.z)) + " over " +
                              std::to_string(static_cast<int>(l.length)) + " does not fit in the piece (" +
                              std::to_string(static_cast<int>(def.zSize)) + " long)");
            ok = false;
        }
    return ok;
}

// Stairs cover all three lanes from the ground up, so nothing else may stand or lie on their rows,
// and they are no steeper than a ramp, which the mover is known to climb.
template <typename Error> bool CheckStairs(const PieceDef& def, Error&& error) {
    const PieceDef::Stairs& st = def.stairs;
    if (st.run == 0.0f) return true;
    bool ok = true;
    if (st.End() > def.zSize + 0.001f) {
        error(st.line, "stairs from z " + std::to_string(static_cast<int>(st.z)) + " end at " +
                           std::to_string(static_cast<int>(st.End())) + ", past the end of the piece");
        ok = false;
    }
    if (st.rise * ObstacleSizes::kRampRun > st.run * ObstacleSizes::kRoofTop + 0.001f) {
        error(st.line, "stairs rising " + std::to_string(static_cast<int>(st.rise)) +
                           " need a run of at least " +
                           std::to_string(static_cast<int>(
                               std::ceil(st.rise * ObstacleSizes::kRampRun / ObstacleSizes::kRoofTop))) +
                           " (no steeper than a ramp)");
        ok = false;
    }
    const auto onStairs = [&](float from, float to) {
        return from < st.End() - 0.001f && to > st.z + 0.001f;
    };
    const auto checkGrid = [&](const PieceGrid& g, float z0, int fallback) {
        for (size_t row = 0; row < g.rows.size(); ++row) {
            const float z = z0 + static_cast<float>(row) * def.rowLength;
            if (!onStairs(z, z + def.rowLength)) continue;
            for (char c : g.rows[row])
                if (c != '.') {
                    error(LineOf(g, row, fallback), std::string("cell '") + c +
                                                        "' lies on the stairs of line " +
                                                        std::to_string(st.line));
                    ok = false;
                    return;
                }
        }
    };
    checkGrid(PieceGrid{def.rows, def.rowLines}, 0.0f, def.line);
    for (const PieceGroup& g : def.groups)
        for (const PieceOption& o : g.options)
            checkGrid(o.grid, g.z, o.line);
    for (const CoinLineDef& l : def.coinLines)
        if (onStairs(l.z, l.z + l.length)) {
            error(l.line, "coin line lies on the stairs of line " + std::to_string(st.line));
            ok = false;
        }
    return ok;
}

// ---- Overlaps between the grids of a piece ----

// A cell something stands on, with the lanes it can be laid in (a shifted or mirrored option can
// land in several).
struct Footprint {
    int row = 0;
    int lanes = 0; ///< bit per lane
    char cell = '.';
    int line = 0;
};

int MirrorLanes(int lanes) {
    int out = lanes;
    for (int l = 0; l < kLanes; ++l)
        if (lanes & (1 << l)) out |= 1 << (kLanes - 1 - l);
    return out;
}

// Every cell a grid fills once laid, with what ramps run back over and rolling trains start from.
std::vector<Footprint> Footprints(const PieceGrid& g, float rowLength, int rowOffset, int fallback,
                                  const std::function<int(int)>& lanesOf) {
    std::vector<Footprint> out;
    const int slopeRows = static_cast<int>(std::ceil(ObstacleSizes::kRampRun / rowLength - 0.001f));
    const int rollRows = static_cast<int>(RollRows(rowLength));
    for (size_t row = 0; row < g.rows.size(); ++row)
        for (int lane = 0; lane < kLanes; ++lane) {
            const char c = g.rows[row][static_cast<size_t>(lane)];
            if (c == '.') continue;
            const int line = LineOf(g, row, fallback);
            const int r = static_cast<int>(row) + rowOffset;
            out.push_back({r, lanesOf(lane), c, line});
            if (c == '/')
                for (int k = 1; k < slopeRows; ++k)
                    out.push_back({r - k, lanesOf(lane), c, line});
            if (c == 'M' && (row + 1 >= g.rows.size() || g.rows[row + 1][static_cast<size_t>(lane)] != 'M'))
                for (int k = 1; k <= rollRows; ++k)
                    out.push_back({r + k, lanesOf(lane), c, line});
        }
    return out;
}

// Options of one group never meet (one of them is laid), but everything else may: the base grid,
// the other groups and every option of an `all` group are laid together.
template <typename Error> bool CheckOverlaps(const PieceDef& def, Error&& error) {
    struct Placed {
        std::vector<Footprint> cells;
    };
    std::vector<Placed> together;
    Placed base;
    base.cells = Footprints(PieceGrid{def.rows, def.rowLines}, def.rowLength, 0, def.line,
                            [&](int lane) { return def.mirror ? MirrorLanes(1 << lane) : 1 << lane; });
    together.push_back(std::move(base));
    for (const PieceGroup& group : def.groups) {
        const int offset = static_cast<int>(std::lround(group.z / def.rowLength));
        std::vector<Placed> laidTogether;
        Placed one;
        for (const PieceOption& o : group.options) {
            auto lanesOf = [&](int lane) {
                int lanes = 1 << lane;
                if (o.shift) lanes = (o.lanes.left ? 1 : 0) | (o.lanes.mid ? 2 : 0) | (o.lanes.right ? 4 : 0);
                return o.mirror ? MirrorLanes(lanes) : lanes;
            };
            std::vector<Footprint> cells = Footprints(o.grid, def.rowLength, offset, o.line, lanesOf);
            if (group.kind == PieceGroupKind::All)
                laidTogether.push_back({std::move(cells)});
            else
                one.cells.insert(one.cells.end(), cells.begin(), cells.end());
        }
        if (group.kind != PieceGroupKind::All) laidTogether.push_back(std::move(one));
        for (Placed& p : laidTogether)
            together.push_back(std::move(p));
    }
    bool ok = true;
    for (size_t a = 0; a < together.size(); ++a)
        for (size_t b = a + 1; b < together.size(); ++b)
            for (const Footprint& x : together[b].cells)
                for (const Footprint& y : together[a].cells) {
                    if (x.row != y.row || (x.lanes & y.lanes) == 0) continue;
                    error(x.line, std::string("cell '") + x.cell + "' can be laid on the '" + y.cell +
                                      "' of line " + std::to_string(y.line) +
                                      " (the grids of a piece that are laid together must not meet)");
                    ok = false;
                    goto next; // one message per pair of grids is enough to find it
                }
next:;
    return ok;
}

bool GridHas(const PieceGrid& g, std::string_view cells) {
    for (const std::string& row : g.rows)
        if (row.find_first_of(cells) != std::string::npos) return true;
    return false;
}

bool AnyGridHas(const PieceDef& def, std::string_view cells) {
    if (GridHas(PieceGrid{def.rows, {}}, cells)) return true;
    for (const PieceGroup& g : def.groups)
        for (const PieceOption& o : g.options)
            if (GridHas(o.grid, cells)) return true;
    return false;
}

std::optional<PieceGroupKind> GroupKindNamed(const std::string& s) {
    if (s == "all") return PieceGroupKind::All;
    if (s == "one") return PieceGroupKind::One;
    if (s == "target") return PieceGroupKind::Target;
    if (s == "hold") return PieceGroupKind::Hold;
    return std::nullopt;
}

// "weight N", "shift left mid right", "mirror", "tunnel ID" in any order.
bool ParseOptionAttributes(const std::string& text, PieceOption& o, std::string& bad) {
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;)
        w.push_back(s);
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "mirror") {
            o.mirror = true;
        } else if (w[i] == "weight" && i + 1 < w.size()) {
            if (!ParseInt(w[++i], o.weight) || o.weight < 1 || o.weight > 100) {
                bad = "weight " + w[i];
                return false;
            }
        } else if (w[i] == "tunnel" && i + 1 < w.size()) {
            if (!ParseInt(w[++i], o.tunnel) || o.tunnel < 0 || o.tunnel > 3) {
                bad = "tunnel " + w[i];
                return false;
            }
        } else if (w[i] == "shift") {
            o.shift = true;
            o.lanes = RandomOffsets{false, false, false};
            size_t j = i + 1;
            for (; j < w.size(); ++j) {
                if (w[j] == "left")
                    o.lanes.left = true;
                else if (w[j] == "mid")
                    o.lanes.mid = true;
                else if (w[j] == "right")
                    o.lanes.right = true;
                else
                    break;
            }
            if (j == i + 1) {
                bad = "shift without lanes (left, mid, right)";
                return false;
            }
            i = j - 1;
        } else {
            bad = w[i];
            return false;
        }
    }
    return true;
}

} // namespace

bool PieceDef::HasCoins() const {
    return !coinLines.empty() || AnyGridHas(*this, "cam");
}

bool PieceDef::HasCell(char c) const {
    return AnyGridHas(*this, std::string_view(&c, 1));
}

// ---- Parsing ----

std::vector<PieceDef> PieceBuilder::Parse(const std::string& text, const std::string& file,
                                          std::vector<std::string>& errors) {
    std::vector<PieceDef> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    PieceDef current;
    bool open = false, bad = false, inGroup = false;
    // The grid being read: the piece's own or an option's (rows far end first until "end").
    PieceGrid* grid = nullptr;
    PieceGrid baseGrid;
    std::vector<std::string> gridFarToNear;
    std::vector<int> gridLinesFarToNear;

    auto error = [&](int line, const std::string& what) {
        errors.push_back(file + ":" + std::to_string(line) + ": " + what);
    };
    auto finishGrid = [&] {
        if (!grid) return;
        grid->rows.assign(gridFarToNear.rbegin(), gridFarToNear.rend());
        grid->rowLines.assign(gridLinesFarToNear.rbegin(), gridLinesFarToNear.rend());
        gridFarToNear.clear();
        gridLinesFarToNear.clear();
        if (grid == &baseGrid) {
            current.rows = baseGrid.rows;
            current.rowLines = baseGrid.rowLines;
        }
        grid = nullptr;
    };
    // Checks of one group once all its options are read.
    auto checkGroup = [&](const PieceGroup& g) {
        const float rows = g.z / current.rowLength;
        if (std::abs(rows - std::round(rows)) > 0.001f) {
            error(g.line, "group at " + std::to_string(static_cast<int>(g.z)) +
                              " does not start on a row (rows are " +
                              std::to_string(static_cast<int>(current.rowLength)) + " long)");
            bad = true;
        }
        if (g.options.empty()) {
            error(g.line, "group without options");
            bad = true;
        }
        if (g.kind == PieceGroupKind::Hold && g.options.size() > 6) {
            error(g.line, "a hold group chooses by band among at most 6 options (indices 0 to 5)");
            bad = true;
        }
        for (const PieceOption& o : g.options) {
            if (o.grid.rows.empty()) {
                error(o.line, "option without a grid");
                bad = true;
            }
            if (g.z + current.rowLength * static_cast<float>(o.grid.rows.size()) > current.zSize + 0.001f) {
                error(o.line, "the option's grid reaches past the end of the piece");
                bad = true;
            }
            if (o.weight != 1 && g.kind != PieceGroupKind::Target) {
                error(o.line, "weight is for options of a target group");
                bad = true;
            }
            if (o.shift)
                for (size_t r = 0; r < o.grid.rows.size(); ++r)
                    if (o.grid.rows[r][0] != '.' || o.grid.rows[r][2] != '.') {
                        error(LineOf(o.grid, r, o.line), "a shifted option's cells go in the middle lane "
                                                         "(the shift moves them to a drawn lane)");
                        bad = true;
                        break;
                    }
            if (o.tunnel >= 0 && (o.shift || o.mirror)) {
                error(
                    o.line,
                    "a tunnel option cannot be shifted or mirrored: the checkpoint it sets would not follow");
                bad = true;
            }
            if (o.tunnel >= 0 && current.checkPoints.empty()) {
                error(o.line, "a tunnel option sets the piece's first checkpoint, but the piece has none");
                bad = true;
            }
            if (!CheckRamps(o.grid, current.rowLength, o.line, "option", error)) bad = true;
            if (!CheckArcs(o.grid, o.line, error)) bad = true;
            if (!CheckRollingTrains(o.grid, current.rowLength, o.line, error)) bad = true;
        }
    };
    auto close = [&] {
        if (!open) return;
        if (grid) {
            error(lineNo, "piece \"" + current.name + "\": grid without \"end\"");
            bad = true;
            finishGrid();
        }
        if (inGroup) {
            error(lineNo, "piece \"" + current.name + "\": group without \"done\"");
            bad = true;
        }
        const PieceGrid base{current.rows, current.rowLines};
        if (!CheckRamps(base, current.rowLength, current.line, "piece", error)) bad = true;
        if (!CheckArcs(base, current.line, error)) bad = true;
        if (!CheckRollingTrains(base, current.rowLength, current.line, error)) bad = true;
        if (!CheckCoinLines(current, error)) bad = true;
        if (!CheckStairs(current, error)) bad = true;
        if (current.rowLength * static_cast<float>(current.rows.size()) > current.zSize + 0.001f) {
            error(current.line, "piece \"" + current.name + "\": the grid is longer than the piece");
            bad = true;
        }
        for (const PieceGroup& g : current.groups)
            checkGroup(g);
        if (current.mirror)
            for (const TrackCheckPoint& c : current.checkPoints)
                if (c.TrackNumber != 1) {
                    error(current.line, "piece \"" + current.name +
                                            "\" is mirrored: its checkpoints must be in the middle lane (1)");
                    bad = true;
                    break;
                }
        if (!bad && !CheckOverlaps(current, error)) bad = true;
        if (!bad) out.push_back(current);
        open = bad = inGroup = false;
    };

    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        line = TrimSpaces(line);
        if (line.empty()) continue;
        if (grid && (line.rfind("piece ", 0) == 0 || line == "done")) {
            error(lineNo, "piece \"" + current.name + "\": grid without \"end\"");
            bad = true;
            finishGrid();
        }
        if (grid) {
            if (line == "end") {
                finishGrid();
                continue;
            }
            std::string cells;
            for (char c : line)
                if (!std::isspace(static_cast<unsigned char>(c)) && c != '|') cells += c;
            if (static_cast<int>(cells.size()) != kLanes) {
                error(lineNo, "a grid row needs " + std::to_string(kLanes) + " cells, got \"" + line + "\"");
                bad = true;
                continue;
            }
            for (char c : cells)
                if (!KnownCell(c)) {
                    error(lineNo, std::string("unknown cell '") + c + "'");
                    bad = true;
                }
            gridFarToNear.push_back(cells);
            gridLinesFarToNear.push_back(lineNo);
            continue;
        }
        std::istringstream words(line);
        std::string key, value;
        words >> key;
        std::getline(words, value);
        value = TrimSpaces(value);
        if (key == "piece") {
            if (inGroup) {
                error(lineNo, "piece \"" + current.name + "\": group without \"done\"");
                bad = true;
                inGroup = false;
            }
            close();
            current = PieceDef{};
            current.name = value;
            current.file = file;
            current.line = lineNo;
            open = true;
            if (value.empty()) {
                error(lineNo, "a piece needs a name");
                bad = true;
            }
            continue;
        }
        if (!open) {
            error(lineNo, "\"" + key + "\" outside a piece");
            continue;
        }
        if (inGroup) {
            PieceGroup& g = current.groups.back();
            if (key == "done") {
                inGroup = false;
            } else if (key == "option") {
                PieceOption o;
                o.line = lineNo;
                std::string what;
                if (!ParseOptionAttributes(value, o, what)) {
                    error(lineNo,
                          "bad option attribute \"" + what + "\" (weight N, shift LANES, mirror, tunnel ID)");
                    bad = true;
                }
                g.options.push_back(o);
                grid = &g.options.back().grid;
            } else {
                error(lineNo, "\"" + key + "\" inside a group (expected \"option\" or \"done\")");
                bad = true;
            }
            continue;
        }
        bool ok = true;
        if (key == "type") {
            auto t = engine::EnumParse<PieceType>(value);
            ok = t.has_value();
            if (ok) current.pieceType = *t;
        } else if (key == "env") {
            auto e = engine::EnumParse<EnvType>(value);
            ok = e.has_value();
            if (ok) current.envType = *e;
        } else if (key == "length") {
            ok = SetFloat(value, current.zSize, std::nextafter(0.0f, 1.0f), kMaxPieceLength);
        } else if (key == "native") {
            ok = ParseBool(value, current.isNative);
        } else if (key == "probability") {
            ok = ParseInt(value, current.probability) && current.probability >= 0 &&
                 current.probability <= kMaxProbability;
        } else if (key == "zMinimum") {
            ok = ParseFloat(value, current.zMinimum) && std::isfinite(current.zMinimum);
        } else if (key == "zMaximum") {
            ok = ParseFloat(value, current.zMaximum) && std::isfinite(current.zMaximum);
            current.zMaximumActive = ok;
        } else if (key == "tutorial") {
            ok = ParseBool(value, current.isTutorial);
        } else if (key == "mirror") {
            ok = ParseBool(value, current.mirror);
        } else if (key == "setPieceDelay") {
            ok = SetFloat(value, current.setPieceDelay, 0.0f, 10.0f);
        } else if (key == "rowLength") {
            ok = SetFloat(value, current.rowLength, 1.0f, kMaxPieceLength);
        } else if (key == "checkpoint") {
            std::istringstream parts(value);
            std::string lane, z;
            parts >> lane >> z;
            TrackCheckPoint c;
            ok = ParseInt(lane, c.TrackNumber) && c.TrackNumber >= 0 && c.TrackNumber < kLanes &&
                 ParseFloat(z, c.Z) && InRange(c.Z, 0.0f, kMaxPieceLength);
            if (ok) current.checkPoints.push_back(c);
        } else if (key == "line") {
            std::istringstream parts(value);
            std::string lane, z, length, height;
            parts >> lane >> z >> length >> height;
            CoinLineDef l;
            l.line = lineNo;
            ok = ParseInt(lane, l.lane) && l.lane >= 0 && l.lane < kLanes && ParseFloat(z, l.z) &&
                 InRange(l.z, 0.0f, kMaxPieceLength) && ParseFloat(length, l.length) && l.length > 0.0f &&
                 InRange(l.length, 0.0f, kMaxPieceLength) &&
                 (height.empty() || (ParseFloat(height, l.height) && InRange(l.height, -100.0f, 1000.0f)));
            if (ok) current.coinLines.push_back(l);
        } else if (key == "stairs") {
            std::istringstream parts(value);
            std::string z, run, rise, landing;
            parts >> z >> run >> rise >> landing;
            PieceDef::Stairs st;
            st.line = lineNo;
            ok = current.stairs.run == 0.0f && ParseFloat(z, st.z) && InRange(st.z, 0.0f, kMaxPieceLength) &&
                 ParseFloat(run, st.run) && InRange(st.run, 1.0f, kMaxPieceLength) &&
                 ParseFloat(rise, st.rise) && InRange(st.rise, 1.0f, kMaxStairRise) &&
                 ParseFloat(landing, st.landing) && InRange(st.landing, 0.0f, kMaxPieceLength);
            if (ok) current.stairs = st;
        } else if (key == "hint") {
            ok = ParseHint(value, current.hints);
        } else if (key == "grid") {
            gridFarToNear.clear();
            gridLinesFarToNear.clear();
            grid = &baseGrid;
        } else if (key == "group") {
            std::istringstream parts(value);
            std::string kind, at, z;
            parts >> kind >> at >> z;
            PieceGroup g;
            g.line = lineNo;
            const auto k = GroupKindNamed(kind);
            ok = k.has_value() &&
                 (at.empty() || (at == "at" && ParseFloat(z, g.z) && InRange(g.z, 0.0f, kMaxPieceLength)));
            if (ok) {
                g.kind = *k;
                current.groups.push_back(g);
                inGroup = true;
            }
        } else {
            error(lineNo, "unknown field \"" + key + "\"");
            bad = true;
            continue;
        }
        if (!ok) {
            error(lineNo, "bad value \"" + value + "\" for " + key);
            bad = true;
        }
    }
    if (inGroup && open) {
        error(lineNo, "piece \"" + current.name + "\": group without \"done\"");
        bad = true;
        inGroup = false;
    }
    close();
    return out;
}

std::vector<PieceDef> PieceBuilder::LoadCatalogue(std::vector<std::string>& errors) {
    std::vector<PieceDef> all;
    const auto list = engine::Resources::LoadText("Pieces/Catalogue");
    if (!list) {
        errors.push_back("Pieces/Catalogue: missing");
        return all;
    }
    std::istringstream in(*list);
    std::string name;
    while (std::getline(in, name)) {
        name = TrimSpaces(name.substr(0, name.find('#')));
        if (name.empty()) continue;
        const std::string path = "Pieces/" + name;
        const auto text = engine::Resources::LoadText(path);
        if (!text) {
            errors.push_back(path + ": missing");
            continue;
        }
        auto defs = Parse(*text, path, errors);
        all.insert(all.end(), defs.begin(), defs.end());
    }
    return all;
}

// ---- Prefab building ----

namespace {

using S = ObstacleSizes;

json Box(const json& center, const json& size, bool trigger = false) {
    json box = {{"type", "BoxCollider"}, {"center", center}, {"size", size}};
    if (trigger) box["isTrigger"] = true;
    return box;
}

// An obstacle unit: it moves as a whole when hidden and carries its model (attached in code by
// PieceArt, found by the object's name). `hit` is its solid box on the obstacle layer, or null.
json Unit(const std::string& name, float x, float z, int layer, const std::string& tag, json hit) {
    json o = {{"name", name}, {"position", {x, 0.0f, z}}, {"layer", layer}};
    if (!tag.empty()) o["tag"] = tag;
    o["components"] = json::array({{{"type", "FlagObject"}}, {{"type", "TrackObject"}}});
    if (!hit.is_null()) o["components"].push_back(std::move(hit));
    o["children"] = json::array();
    return o;
}

// A child on "Default": a walkable surface (solid) or a pass trigger; the runner's collision
// rules read neither as a hit.
json PiecePart(const std::string& name, const std::string& tag, json box) {
    json o = {{"name", name}, {"layer", "Default"}, {"components", json::array({std::move(box)})}};
    if (!tag.empty()) o["tag"] = tag;
    return o;
}

// Barriers stand 2 deep at the near end of their cell. A jump barrier's pass trigger lies above the
// head of a runner who trips and hops (so only a jump enters it); a roll barrier's below the board.
json Barrier(const std::string& name, float x, float z, float bottom, float top, bool roll) {
    const float mid = S::kBarrierDepth / 2;
    json unit = Unit(name, x, z, kHitLayer, "HitBarrier",
                     Box({0.0f, (bottom + top) / 2, mid}, {S::kWidth, top - bottom, S::kBarrierDepth}));
    const float passDepth = S::kBarrierDepth + 2 * S::kPassMargin;
    const float passBottom = roll ? 0.0f : std::max(top, kStandingHead + kTripHop) + 1.0f;
    const float passTop = roll ? bottom : passBottom + 20.0f;
    unit["children"].push_back(PiecePart(
        roll ? "RollBarrier" : "JumpBarrier", roll ? "RollBarrier" : "JumpBarrier",
        Box({0.0f, (passBottom + passTop) / 2, mid}, {S::kWidth, passTop - passBottom, passDepth}, true)));
    return unit;
}

// A train car: the hit box, the walkable roof on it and, above the roof, the pass trigger of a jump
// over the car.
json Train(float x, float z, float length) {
    const float mid = length / 2;
    json unit = Unit("Train", x, z, kHitLayer, "HitTrain",
                     Box({0.0f, S::kTrainHeight / 2, mid}, {S::kWidth, S::kTrainHeight, length}));
    const float roof = S::kRoofTop - S::kTrainHeight;
    unit["children"].push_back(PiecePart(
        "Roof", "HitStone", Box({0.0f, S::kTrainHeight + roof / 2, mid}, {S::kWidth, roof, length})));
    unit["children"].push_back(
        PiecePart("JumpTrain", "JumpTrain",
                  Box({0.0f, S::kRoofTop + 1.0f + 10.0f, mid}, {S::kWidth, 20.0f, length}, true)));
    return unit;
}

// A moving train (`D`; `H` for one that halts) meeting the runner at the near end of its run of
// cells: the anchor carries the pass trigger of a jump over it (squeezed by the train's approach
// when built) and, as its first child, the car with its hit box, which the anchor drives toward the
// runner. No walkable roof: a roof closing at three times the run speed passes under a jump in a
// tenth of a second.
json MovingTrainAnchor(float x, float z, float length, bool stops) {
    const float mid = length / 2;
    json unit = {
        {"name", "MovingTrain"}, {"position", {x, 0.0f, z}}, {"layer", "Default"}, {"tag", "JumpTrain"}};
    unit["components"] =
        json::array({{{"type", "FlagObject"}},
                     {{"type", "TrackObject"}},
                     Box({0.0f, S::kRoofTop + 1.0f + 10.0f, mid}, {S::kWidth, 20.0f, length}, true),
                     {{"type", "MovingTrain"},
                      {"trainType", "train"},
                      {"speed", 1.0f},
                      {"trainCount", length / 26.0f},
                      {"willStop", stops},
                      {"stopDistance", 100.0f}}});
    json car = {{"name", "MovingTrainCar"}, {"layer", kHitLayer}, {"tag", "HitMovingTrain"}};
    car["components"] =
        json::array({Box({0.0f, S::kTrainHeight / 2, mid}, {S::kWidth, S::kTrainHeight, length})});
    unit["children"] = json::array({std::move(car)});
    return unit;
}

// A ramp whose top meets a train at `top`. The unit stays on layer 16 (turned on first when a piece
// is laid, never hidden); its slab is a child on "Default", where the runner's mover walks and where
// the trigger capsule's rules ignore solid contacts (on any other layer its foot would trip the
// runner).
json Ramp(float x, float top) {
    const float foot = top - S::kRampRun;
    const float angle = std::atan2(S::kRoofTop, S::kRampRun);
    const float slope = std::hypot(S::kRoofTop, S::kRampRun);
    constexpr float kThickness = 1.0f;
    // The slab's upper face runs from (foot, 0) to (top, kRoofTop); its centre lies half the
    // thickness below the face's middle.
    const float cy = S::kRoofTop / 2 - kThickness / 2 * std::cos(angle);
    const float cz = S::kRampRun / 2 + kThickness / 2 * std::sin(angle);
    json unit = Unit("Ramp", x, foot, kRampLayer, "", nullptr);
    json slab = PiecePart("Slope", "", Box({0.0f, 0.0f, 0.0f}, {S::kWidth, kThickness, slope}));
    slab["position"] = {0.0f, cy, cz};
    slab["rotation"] = {-angle * 180.0f / 3.14159265f, 0.0f, 0.0f};
    unit["children"].push_back(std::move(slab));
    return unit;
}

// A walkable slab 1 thick and `width` wide whose upper face runs from (z0, y0) to (z1, y1).
json Slab(const std::string& name, float width, float z0, float y0, float z1, float y1) {
    constexpr float kThickness = 1.0f;
    const float dz = z1 - z0, dy = y1 - y0;
    const float angle = std::atan2(dy, dz);
    json slab = PiecePart(name, "", Box({0.0f, 0.0f, 0.0f}, {width, kThickness, std::hypot(dy, dz)}));
    slab["position"] = {0.0f, y0 + dy / 2 - kThickness / 2 * std::cos(angle),
                        z0 + dz / 2 + kThickness / 2 * std::sin(angle)};
    slab["rotation"] = {-angle * 180.0f / 3.14159265f, 0.0f, 0.0f};
    return slab;
}

// One flight of the stairs: its steps and the section volume that tells the running state the
// runner is on them (its height profile runs from "Start" to "End").
json StairFlight(const std::string& name, float z, float run, float y0, float y1) {
    const std::string path = std::string(kStairsName) + "/" + name + "/";
    const float top = std::max(y0, y1);
    json flight = {{"name", name},
                   {"layer", "Default"},
                   {"position", {0.0f, 0.0f, z}},
                   {"components", json::array({Box({0.0f, top / 2 + 10.0f, run / 2},
                                                   {kStairsWidth, top + 20.0f, run}, true),
                                               {{"type", "Tunnel"},
                                                {"tunnelType", y1 > y0 ? "Upstair" : "Downstair"},
                                                {"start", path + "Start"},
                                                {"end", path + "End"}}})},
                   {"children", json::array({{{"name", "Start"}, {"position", {0.0f, y0, 0.0f}}},
                                             {{"name", "End"}, {"position", {0.0f, y1, run}}},
                                             Slab("Steps", kStairsWidth, 0.0f, y0, run, y1)})}};
    return flight;
}

// Up a flight, along the landing at the top and down again, across every lane.
json StairsObject(const PieceDef::Stairs& st) {
    const float landingZ = st.run + st.landing / 2;
    json landing = PiecePart("Landing", "", Box({0.0f, 0.0f, 0.0f}, {kStairsWidth, 1.0f, st.landing}));
    landing["position"] = {0.0f, st.rise - 0.5f, landingZ};
    json children = json::array({StairFlight("Upstair", 0.0f, st.run, 0.0f, st.rise),
                                 StairFlight("Downstair", st.run + st.landing, st.run, st.rise, 0.0f)});
    if (st.landing > 0.0f) children.push_back(std::move(landing));
    return {{"name", kStairsName},
            {"layer", "Default"},
            {"position", {0.0f, 0.0f, st.z}},
            {"children", std::move(children)}};
}

// Coin layouts borrow their coins from the pool when the piece is laid; the piece holds only the
// layout objects.
json CoinSpot(const std::string& name, const json& position) {
    return {{"name", name},
            {"position", position},
            {"components", json::array({{{"type", "TrackObject"}}, {{"type", "CoinPlaceholder"}}})}};
}

json CoinLineObject(float x, float y, float z, float length) {
    return {
        {"name", "CoinLine"},
        {"position", {x, y, z}},
        {"components",
         json::array({{{"type", "TrackObject"}},
                      {{"type", "CoinLine"}, {"length", length}, {"coinSpacing", CoinLayout::kSpacing}}})}};
}

// The arc of a normal jump whose top is at `z` (curveOffset 0.5): taken off half a jump before the
// barrier, the runner passes through every coin.
json CoinArc(float x, float z) {
    return {{"name", "CoinJumpCurve"},
            {"position", {x, 0.0f, z}},
            {"components", json::array({{{"type", "TrackObject"}},
                                        {{"type", "CoinJumpCurve"},
                                         {"curveOffset", 0.5f},
                                         {"coinSpacing", CoinLayout::kSpacing}}})}};
}

// The touch volume of things taken at the runner's chest (power-ups, tramcar stops).
json ChestTrigger() {
    return {
        {"type", "SphereCollider"}, {"isTrigger", true}, {"center", {0.0f, 5.0f, 0.0f}}, {"radius", 5.0f}};
}

// A power-up spawn point: one pickup of each kind, all off; the spawning shows at most one. Each
// pickup's model floats at the runner's chest like a coin and spins.
json PowerUpSpot(float x, float z, bool outTunnel) {
    json kinds = json::array();
    for (const auto& [name, type] : PieceBuilder::kSpawnPickups) {
        kinds.push_back(
            {{"name", name},
             {"layer", "Default"},
             {"components",
              json::array(
                  {ChestTrigger(), {{"type", "TrackObject"}}, {{"type", type}}, {{"type", "PickupRotate"}}})},
             {"children", json::array({{{"name", "Model"}, {"position", {0.0f, 5.0f, 0.0f}}}})}});
    }
    return {{"name", "PowerUpSpot"},
            {"position", {x, 0.0f, z}},
            {"components", json::array({{{"type", "SpawnUpgrade"}, {"outTunnel", outTunnel}}})},
            {"children", kinds}};
}

// A tramcar stop: touching it boards the waiting car (a second one while riding ends the ride).
// Its sign stands at the runner's chest like a pickup, so it reads as something to run into.
json TramcarStop(float x, float z) {
    return {
        {"name", "TramcarStop"},
        {"position", {x, 0.0f, z}},
        {"layer", "Default"},
        {"components", json::array({ChestTrigger(), {{"type", "TrackObject"}}, {{"type", "TramcarPickup"}}})},
        {"children", json::array({{{"name", "Model"}, {"position", {0.0f, 5.0f, 0.0f}}}})}};
}

// A unit whose solid part moves: the unit keeps the place (hiding moves it as a whole) and its
// child named after the obstacle kind carries the hit box and the model.
json MovingPart(json unit) {
    auto& comps = unit["components"];
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if ((*it)["type"] == "FlagObject") {
            comps.erase(it);
            break;
        }
    unit["position"] = {0.0f, 0.0f, 0.0f};
    return unit;
}

// An animated set piece: the clip moves the obstacle into place as the runner comes. Laying moves
// the trigger volume ahead by what the runner covers during the clip plus `delay` seconds, so the
// obstacle comes to rest that long before the runner reaches it.
json SetPiece(const std::string& unitName, json part, float x, float z, const char* clip, float delay) {
    json unit = Unit(unitName, 0.0f, 0.0f, kHitLayer, "", nullptr);
    unit["children"].push_back(MovingPart(std::move(part)));
    // Across all three lanes and up to a train's roof, so a runner in any lane sets it off.
    json volume = {{"name", "Volume"},
                   {"layer", "Default"},
                   {"position", {-x, 0.0f, 0.0f}},
                   {"components", json::array({Box({0.0f, 20.0f, 0.0f}, {70.0f, 50.0f, 4.0f}, true)})}};
    return {{"name", "SetPiece"},
            {"position", {x, 0.0f, z}},
            {"components",
             json::array(
                 {{{"type", "TrackObject"}},
                  {{"type", "Animation"}, {"clips", json::array({clip})}, {"playAutomatically", false}},
                  {{"type", "EvnetOrAnimationTrigger"},
                   {"pairs",
                    json::array({{{"triggerObject", "./Volume"}, {"animClip", clip}, {"delay", delay}}})}}})},
            {"children", json::array({std::move(volume), std::move(unit)})}};
}

// Soft obstacles: triggers on the obstacle layer, so touching one is a stumble (the runner's rules
// tell them apart by name), never a crash. Jump them.
json SoftObstacle(const std::string& unitName, const std::string& name, float x, float z, float width,
                  float height, float depth) {
    json unit = Unit(unitName, x, z, kHitLayer, "", nullptr);
    unit["children"].push_back(
        {{"name", name},
         {"layer", kHitLayer},
         {"components", json::array({Box({0.0f, height / 2, depth / 2}, {width, height, depth}, true)})}});
    return unit;
}

// A low bridge over one lane: the "Underpass" volume under the deck caps a jump at its top less 3,
// so the runner's head stays under the deck; the deck itself is solid (a runner coming off a train
// roof meets it).
json Underpass(float x, float z, float length) {
    json unit = Unit("Underpass", x, z, kHitLayer, "HitStone",
                     Box({0.0f, S::kUnderpassCeiling + S::kUnderpassDeck / 2, length / 2},
                         {S::kWidth + 4.0f, S::kUnderpassDeck, length}));
    unit["children"].push_back(PiecePart("UnderpassVolume", "Underpass",
                                         Box({0.0f, S::kUnderpassVolumeTop / 2, length / 2},
                                             {S::kWidth, S::kUnderpassVolumeTop, length}, true)));
    return unit;
}

// The objects of one grid, at local z from its first row.
void AddCells(json& children, const std::vector<std::string>& rows, float rowLength, const PieceDef& def) {
    const auto runEnd = [&](size_t row, size_t lane, char c) {
        size_t end = row;
        while (end < rows.size() && rows[end][lane] == c)
            ++end;
        return end;
    };
    for (int lane = 0; lane < kLanes; ++lane) {
        const float x = PieceBuilder::kLaneX[lane];
        const size_t l = static_cast<size_t>(lane);
        for (size_t row = 0; row < rows.size(); ++row) {
            const char c = rows[row][l];
            const float z = static_cast<float>(row) * rowLength;
            const bool continues = row > 0 && rows[row - 1][l] == c;
            switch (c) {
            case 'B':
                children.push_back(Barrier("Barrier", x, z, 0.0f, S::kBarrierHeight, false));
                break;
            case 'j':
                children.push_back(Barrier("LowBarrier", x, z, 0.0f, S::kLowBarrierHeight, false));
                break;
            case 'r':
                children.push_back(
                    Barrier("HighBarrier", x, z, S::kHighBarrierBottom, S::kHighBarrierTop, true));
                break;
            case '/':
                children.push_back(Ramp(x, z + rowLength));
                break;
            case 'T':
                // A run of T cells in one lane is one train car.
                if (!continues)
                    children.push_back(
                        Train(x, z, static_cast<float>(runEnd(row, l, 'T') - row) * rowLength));
                break;
            case 'D':
            case 'H':
                // A run of D (or H) cells in one lane is one moving train.
                if (!continues)
                    children.push_back(MovingTrainAnchor(
                        x, z, static_cast<float>(runEnd(row, l, c) - row) * rowLength, c == 'H'));
                break;
            case 'F':
                children.push_back(SetPiece("FallingBarrier",
                                            Barrier("Barrier", 0.0f, 0.0f, 0.0f, S::kBarrierHeight, false), x,
                                            z, SetPieceClips::kBarrierFall, def.setPieceDelay));
                break;
            case 'M':
                if (!continues)
                    children.push_back(
                        SetPiece("RollingTrain",
                                 Train(0.0f, 0.0f, static_cast<float>(runEnd(row, l, 'M') - row) * rowLength),
                                 x, z, SetPieceClips::kTrainRoll, def.setPieceDelay));
                break;
            case 'b':
                children.push_back(SoftObstacle("Bush", "bush", x, z, S::kWidth, S::kBushHeight, 6.0f));
                break;
            case 'i':
                children.push_back(
                    SoftObstacle("LightSignal", "lightSignal", x, z, 4.0f, S::kSignalHeight, 2.0f));
                break;
            case 'o':
                children.push_back(
                    SoftObstacle("PowerBox", "powerbox", x, z, 10.0f, S::kPowerBoxHeight, 5.0f));
                break;
            case 'u':
                // A run of u cells in one lane is one bridge.
                if (!continues)
                    children.push_back(
                        Underpass(x, z, static_cast<float>(runEnd(row, l, 'u') - row) * rowLength));
                break;
            case 'c': {
                // A run of c cells in one lane is one line; a lone cell is a single coin.
                if (continues) break;
                const size_t end = runEnd(row, l, 'c');
                if (end - row == 1) {
                    children.push_back(CoinSpot("CoinSpot", {x, 0.0f, z + rowLength / 2}));
                } else {
                    const float length =
                        static_cast<float>(end - row) * rowLength - 2 * CoinLayout::kLineInset;
                    children.push_back(CoinLineObject(x, 0.0f, z + CoinLayout::kLineInset, length));
                }
                break;
            }
            case 'a':
                children.push_back(CoinArc(x, z + rowLength + S::kBarrierDepth / 2));
                break;
            case 'm': {
                json moving = {{"name", "MovingCoin"}, {"position", {x, 0.0f, z + rowLength / 2}}};
                moving["components"] = json::array({{{"type", "TrackObject"}}, {{"type", "MovingCoin"}}});
                moving["children"] = json::array({CoinSpot("CoinSpot", {0.0f, 0.0f, 0.0f})});
                children.push_back(moving);
                break;
            }
            case 'P':
                children.push_back(PowerUpSpot(x, z + rowLength / 2, def.envType != EnvType::Mine));
                break;
            case 'S':
                children.push_back(TramcarStop(x, z + rowLength / 2));
                break;
            default:
                break;
            }
        }
    }
}

// One option of a group: an object holding its cells, with what the option asks for when laid.
json OptionObject(const PieceOption& o, size_t index, float z, const PieceDef& def) {
    json components = json::array({{{"type", "TrackObject"}}});
    if (o.shift)
        components.push_back(
            {{"type", "SelectorOffset"},
             {"randomOffsets", {{"left", o.lanes.left}, {"mid", o.lanes.mid}, {"right", o.lanes.right}}}});
    if (o.mirror) components.push_back({{"type", "Mirror"}});
    if (o.tunnel >= 0) components.push_back({{"type", "TunnelActivator"}, {"id", o.tunnel}});
    json cells = json::array();
    AddCells(cells, o.grid.rows, def.rowLength, def);
    return {{"name", "Option" + std::to_string(index)},
            {"position", {0.0f, 0.0f, z}},
            {"components", components},
            {"children", cells}};
}

void AddGroups(json& children, const PieceDef& def) {
    for (size_t gi = 0; gi < def.groups.size(); ++gi) {
        const PieceGroup& g = def.groups[gi];
        if (g.kind == PieceGroupKind::All) {
            for (size_t i = 0; i < g.options.size(); ++i)
                children.push_back(OptionObject(g.options[i], i, g.z, def));
            continue;
        }
        json options = json::array(), refs = json::array();
        for (size_t i = 0; i < g.options.size(); ++i) {
            options.push_back(OptionObject(g.options[i], i, 0.0f, def));
            const int entries = g.kind == PieceGroupKind::Target ? g.options[i].weight : 1;
            for (int k = 0; k < entries; ++k)
                refs.push_back("./Option" + std::to_string(i));
        }
        json chooser;
        if (g.kind == PieceGroupKind::One)
            chooser = {{"type", "RandomizerOne"}};
        else if (g.kind == PieceGroupKind::Target)
            chooser = {{"type", "RandomizerTarget"}, {"Targets", refs}};
        else
            chooser = {{"type", "RandomizerHold"}, {"children", refs}};
        children.push_back({{"name", "Group" + std::to_string(gi)},
                            {"position", {0.0f, 0.0f, g.z}},
                            {"components", json::array({chooser})},
                            {"children", options}});
    }
}

} // namespace

json PieceBuilder::ToPrefab(const PieceDef& def) {
    json checkpoints = json::array();
    for (const TrackCheckPoint& c : def.checkPoints)
        checkpoints.push_back({{"TrackNumber", c.TrackNumber}, {"Z", c.Z}});
    json piece = {{"type", "TrackPiece"},
                  {"zSize", def.zSize},
                  {"isNative", def.isNative},
                  {"probability", def.probability},
                  {"zMinimum", def.zMinimum},
                  {"zMaximumActive", def.zMaximumActive},
                  {"zMaximum", def.zMaximum},
                  {"CheckPoints", checkpoints},
                  {"isTutorial", def.isTutorial},
                  {"pieceType", engine::EnumName(def.pieceType)},
                  {"envType", engine::EnumName(def.envType)}};

    json children = json::array();
    // The ground the runner stands on: one slab per piece (long single boxes lose the mover now and
    // then; slabs of a piece's length do not). Tagged so the run knows it is on plain ground.
    children.push_back({{"name", "GroundCollider"},
                        {"tag", "Ground"},
                        {"layer", "Default"},
                        {"components", json::array({{{"type", "BoxCollider"},
                                                     {"center", {0.0f, -1.0f, def.zSize / 2}},
                                                     {"size", {70.0f, 2.0f, def.zSize}}}})}});

    // A mirrored piece keeps its base grid and coin lines under one object that the mirror flips.
    json layout = json::array();
    AddCells(layout, def.rows, def.rowLength, def);
    for (const CoinLineDef& l : def.coinLines)
        layout.push_back(CoinLineObject(kLaneX[l.lane], l.height, l.z, l.length));
    if (def.mirror) {
        children.push_back({{"name", "Layout"},
                            {"components", json::array({{{"type", "TrackObject"}}, {{"type", "Mirror"}}})},
                            {"children", layout}});
    } else {
        for (json& o : layout)
            children.push_back(std::move(o));
    }
    AddGroups(children, def);
    if (def.stairs.run > 0.0f) children.push_back(StairsObject(def.stairs));
    // The way into the mine is a tunnel mouth: the camera dips under its roof as the runner enters.
    if (def.pieceType == PieceType::ZForestToMineEnd || def.pieceType == PieceType::ZRockToMineEnd)
        children.push_back(
            {{"name", "TunnelMouth"},
             {"layer", "Default"},
             {"components", json::array({Box({0.0f, 20.0f, def.zSize / 2}, {70.0f, 40.0f, def.zSize}, true),
                                         {{"type", "Tunnel"}}})}});
    for (const HintDef& h : def.hints) {
        // Across every lane and above a jump, so the runner leaves it wherever it passes.
        json point = {{"type", "Tutorial"},           {"displayText", h.displayText}, {"text", h.text},
                      {"displayMesh", h.displayMesh}, {"meshDir", h.meshDir},         {"time", h.time},
                      {"allowHelmet", h.allowHelmet}, {"endTutorial", h.endTutorial}};
        children.push_back(
            {{"name", "Tutorial"},
             {"layer", "Default"},
             {"position", {0.0f, 0.0f, h.z}},
             {"components", json::array({Box({0.0f, 20.0f, 0.0f}, {70.0f, 40.0f, 2.0f}, true), point})}});
    }
    return {{"name", def.name}, {"components", json::array({piece})}, {"children", children}};
}

// ---- Validation ----

float CatalogueNeeds::LongestFlight(const std::map<PropType, Upgrade>& upgrades, const FlightTuning& tuning) {
    // The top tier lasts longest; single-use goods have one duration.
    auto topDuration = [&](PropType kind) {
        auto it = upgrades.find(kind);
        if (it == upgrades.end() || it->second.durations.empty()) return 0.0f;
        return *std::max_element(it->second.durations.begin(), it->second.durations.end());
    };
    float headstartSpeed = 0.0f;
    if (auto it = upgrades.find(PropType::headstart2000); it != upgrades.end())
        headstartSpeed = it->second.speed;
    // A headstart cruises for its duration less the rise, then adds the rise at the same speed.
    const float headstart = topDuration(PropType::headstart2000) * headstartSpeed;
    const float flypackDuration = topDuration(PropType::flypack);
    const float flypack = flypackDuration > 0.0f ? (flypackDuration + tuning.flyAheadDuration) *
                                                       tuning.topLevelSpeed * tuning.speedup
                                                 : 0.0f;
    return std::max(headstart, flypack);
}

float PieceBuilder::FirstObstacleZ(const PieceDef& def) {
    float first = def.zSize;
    const auto scan = [&](const std::vector<std::string>& rows, float z0) {
        for (size_t row = 0; row < rows.size(); ++row) {
            for (char cell : rows[row]) {
                if (!ObstacleCell(cell)) continue;
                float z = z0 + static_cast<float>(row) * def.rowLength;
                if (cell == '/')
                    z = z0 + static_cast<float>(row + 1) * def.rowLength - ObstacleSizes::kRampRun;
                first = std::min(first, std::max(z, 0.0f));
            }
        }
    };
    scan(def.rows, 0.0f);
    // Any option may be the one laid.
    for (const PieceGroup& g : def.groups)
        for (const PieceOption& o : g.options)
            scan(o.grid.rows, g.z);
    return first;
}

nlohmann::json PieceBuilder::CatalogueCounts(const std::vector<PieceDef>& defs) {
    json counts = json::object();
    for (const PieceDef& d : defs) {
        json& row = counts[engine::EnumName(d.envType)];
        json& n = row[engine::EnumName(d.pieceType)];
        n = n.is_number() ? n.get<int>() + 1 : 1;
    }
    return counts;
}

std::vector<std::string> PieceBuilder::Validate(const std::vector<PieceDef>& defs,
                                                const CatalogueNeeds& needs) {
    std::vector<std::string> missing;
    auto drawable = [](const PieceDef& d) { return d.probability > 0; };

    auto opensARun = [&](const PieceDef& d) {
        return d.pieceType == PieceType::ZStaight && d.envType == EnvType::Forest && !d.isNative &&
               d.zMinimum <= 0.0f && drawable(d);
    };
    const bool start = std::any_of(defs.begin(), defs.end(), opensARun);
    if (!start) missing.push_back("no non-native Forest ZStaight piece with zMinimum <= 0 to start a run");
    // A new run must not open on an obstacle the runner cannot yet have seen.
    for (const PieceDef& d : defs) {
        if (!opensARun(d)) continue;
        const float first = FirstObstacleZ(d);
        if (first < needs.openingClear)
            missing.push_back(d.name + " can start a run but has an obstacle " +
                              std::to_string(static_cast<int>(first)) + " units in; the first " +
                              std::to_string(static_cast<int>(needs.openingClear)) + " must be clear");
    }
    // A run collects coins from its first piece on.
    for (const PieceDef& d : defs)
        if (d.pieceType == PieceType::ZStaight && d.envType == EnvType::Forest && !d.isNative &&
            d.zMinimum <= 0.0f && drawable(d) && !d.HasCoins())
            missing.push_back("the start piece \"" + d.name + "\" has no coins");

    for (const auto& [type, define] : TrackDatas::pieceDefinesMap()) {
        if (!define.isEnd) continue;
        const EnvData* leaves = TrackDatas::FindEnvData(define.lastEnvFlag);
        const PieceType wanted = type; // clang 14 cannot capture a structured binding
        const bool found = std::any_of(defs.begin(), defs.end(), [&](const PieceDef& d) {
            return d.pieceType == wanted && leaves && d.envType == leaves->envType && drawable(d);
        });
        if (!found)
            missing.push_back("no " + engine::EnumName(type) + " piece (env " + define.lastEnvFlag +
                              ") for the way from " + define.lastEnvFlag + " to " + define.newEnvFlag);
    }

    for (const EnvData& env : TrackDatas::envsList()) {
        const std::string name = env.flag;
        float straights = 0.0f, longest = 0.0f, flight = 0.0f, longestFlightPiece = 0.0f;
        bool entry = false;
        int landings = 0;
        for (const PieceDef& d : defs) {
            if (d.envType != env.envType) continue;
            // Only pieces eligible from the start of a stretch count: the others join later, and a
            // piece with a closing window (the openings) drops out.
            if (d.pieceType == PieceType::ZStaight && drawable(d) && d.zMinimum <= 0.0f &&
                !d.zMaximumActive) {
                straights += d.zSize;
                longest = std::max(longest, d.zSize);
                entry = true;
            }
            if (d.pieceType == PieceType::Jetpack) {
                flight += d.zSize;
                longestFlightPiece = std::max(longestFlightPiece, d.zSize);
            }
            if (d.pieceType == PieceType::JetpackLanding && drawable(d)) ++landings;
        }
        if (!entry)
            missing.push_back("no " + name +
                              " ZStaight piece with zMinimum <= 0 for the start of the stretch");
        if (straights < needs.laidCourse + longest)
            missing.push_back(name + " ZStaight pieces cover " + std::to_string(static_cast<int>(straights)) +
                              " units from the start of a stretch; laying needs at least " +
                              std::to_string(static_cast<int>(needs.laidCourse + longest)));
        if (landings == 0)
            missing.push_back("no JetpackLanding piece for " + name);
        else if (landings < needs.landingPieces)
            missing.push_back(name + " has " + std::to_string(landings) +
                              " JetpackLanding piece; two flights in a row need " +
                              std::to_string(needs.landingPieces));
        // A second flight right after a landing finds the first one's pieces still laid behind the
        // runner: up to stillLaidBehind units of them, plus the one piece that reaches past it.
        const float flightNeed = needs.longestFlight + needs.stillLaidBehind + longestFlightPiece;
        if (needs.longestFlight > 0.0f && flight < flightNeed)
            missing.push_back(name + " Jetpack pieces cover " + std::to_string(static_cast<int>(flight)) +
                              " units; two flights in a row need " +
                              std::to_string(static_cast<int>(flightNeed)) + " (the longest flight " +
                              std::to_string(static_cast<int>(needs.longestFlight)) + ", " +
                              std::to_string(static_cast<int>(needs.stillLaidBehind)) +
                              " still laid behind, the longest flight piece " +
                              std::to_string(static_cast<int>(longestFlightPiece)) + ")");
    }

    const bool tutorial = std::any_of(defs.begin(), defs.end(), [](const PieceDef& d) {
        return d.pieceType == PieceType::Tutorial && d.isTutorial && !d.checkPoints.empty();
    });
    if (!tutorial) missing.push_back("no Tutorial piece with checkpoints");
    // Without a last point the tutorial never ends: every run would start on it, slow, forever.
    const bool ends = std::any_of(defs.begin(), defs.end(), [](const PieceDef& d) {
        return d.pieceType == PieceType::Tutorial &&
               std::any_of(d.hints.begin(), d.hints.end(), [](const HintDef& h) { return h.endTutorial; });
    });
    if (tutorial && !ends) missing.push_back("no Tutorial piece with an end hint");

    // The set pieces' clips are data too; without one the obstacle would stand still out of place.
    for (const auto& [cell, clip] :
         {std::pair{'F', SetPieceClips::kBarrierFall}, std::pair{'M', SetPieceClips::kTrainRoll}}) {
        const auto user =
            std::find_if(defs.begin(), defs.end(), [c = cell](const PieceDef& d) { return d.HasCell(c); });
        if (user != defs.end() && !engine::Resources::LoadText(std::string("Animations/") + clip))
            missing.push_back(user->name + " has a '" + std::string(1, cell) +
                              "' set piece but its clip Animations/" + clip + " is missing");
    }

    std::map<std::string, int> names;
    for (const PieceDef& d : defs)
        if (++names[d.name] == 2) missing.push_back("two pieces are named \"" + d.name + "\"");
    return missing;
}

} // namespace game
