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
#include <map>
#include <nlohmann/json.hpp>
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

std::string Trim(const std::string& s) {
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

bool InRange(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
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

bool KnownCell(char c) {
    return std::string_view(".cBjrT/PamMS").find(c) != std::string_view::npos;
}

// A ramp cell marks where the slope meets a train: the train must follow it, and the slope runs
// back over the nearer rows of its lane, which must be free and inside the piece.
template <typename Error> bool CheckRamps(const PieceDef& def, Error&& error) {
    bool ok = true;
    const auto lineOf = [&](size_t row) { return row < def.rowLines.size() ? def.rowLines[row] : def.line; };
    for (size_t lane = 0; lane < static_cast<size_t>(kLanes); ++lane) {
        for (size_t row = 0; row < def.rows.size(); ++row) {
            if (def.rows[row][lane] != '/') continue;
            const std::string where = "ramp in lane " + std::to_string(lane);
            if (row + 1 >= def.rows.size() || def.rows[row + 1][lane] != 'T') {
                error(lineOf(row), where + " does not lead onto a train (a 'T' in the row beyond it)");
                ok = false;
            }
            const float top = static_cast<float>(row + 1) * def.rowLength;
            const float foot = top - ObstacleSizes::kRampRun;
            if (foot < -0.001f) {
                const int rows =
                    static_cast<int>(std::ceil(ObstacleSizes::kRampRun / def.rowLength - 0.001f));
                error(lineOf(row), where + " starts before the piece: its slope needs " +
                                       std::to_string(rows) +
                                       " rows of the grid up to and including the ramp cell");
                ok = false;
            }
            for (size_t r = row; r-- > 0;) {
                if (static_cast<float>(r + 1) * def.rowLength <= foot + 0.001f) break;
                const char c = def.rows[r][lane];
                if (c == '.') continue;
                error(lineOf(r), std::string("cell '") + c + "' in lane " + std::to_string(lane) +
                                     " lies under the slope of the ramp on line " +
                                     std::to_string(lineOf(row)) + " (a ramp runs back " +
                                     std::to_string(static_cast<int>(ObstacleSizes::kRampRun)) +
                                     " units over its lane; leave those cells '.')");
                ok = false;
            }
        }
    }
    return ok;
}

// An arc cell lays the coins of a jump whose top is over the barrier in the row beyond it.
template <typename Error> bool CheckArcs(const PieceDef& def, Error&& error) {
    bool ok = true;
    const auto lineOf = [&](size_t row) { return row < def.rowLines.size() ? def.rowLines[row] : def.line; };
    for (size_t lane = 0; lane < static_cast<size_t>(kLanes); ++lane)
        for (size_t row = 0; row < def.rows.size(); ++row) {
            if (def.rows[row][lane] != 'a') continue;
            const char next = row + 1 < def.rows.size() ? def.rows[row + 1][lane] : '.';
            if (next != 'j' && next != 'B') {
                error(lineOf(row), "coin arc in lane " + std::to_string(lane) +
                                       " has no barrier to jump ('j' or 'B' in the row beyond it)");
                ok = false;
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

} // namespace

bool PieceDef::HasCoins() const {
    if (!coinLines.empty()) return true;
    for (const std::string& row : rows)
        if (row.find_first_of("cam") != std::string::npos) return true;
    return false;
}

// ---- Parsing ----

std::vector<PieceDef> PieceBuilder::Parse(const std::string& text, const std::string& file,
                                          std::vector<std::string>& errors) {
    std::vector<PieceDef> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    PieceDef current;
    bool open = false, bad = false, inGrid = false;
    std::vector<std::string> gridFarToNear;
    std::vector<int> gridLinesFarToNear;

    auto error = [&](int line, const std::string& what) {
        errors.push_back(file + ":" + std::to_string(line) + ": " + what);
    };
    auto close = [&] {
        if (!open) return;
        if (inGrid) {
            error(lineNo, "piece \"" + current.name + "\": grid without \"end\"");
            bad = true;
        }
        current.rows.assign(gridFarToNear.rbegin(), gridFarToNear.rend());
        current.rowLines.assign(gridLinesFarToNear.rbegin(), gridLinesFarToNear.rend());
        if (!CheckRamps(current, error)) bad = true;
        if (!CheckArcs(current, error)) bad = true;
        if (!CheckCoinLines(current, error)) bad = true;
        if (current.rowLength * static_cast<float>(current.rows.size()) > current.zSize + 0.001f) {
            error(current.line, "piece \"" + current.name + "\": the grid is longer than the piece");
            bad = true;
        }
        if (!bad) out.push_back(current);
        open = bad = inGrid = false;
        gridFarToNear.clear();
        gridLinesFarToNear.clear();
    };

    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        line = Trim(line);
        if (line.empty()) continue;
        if (inGrid && line.rfind("piece ", 0) == 0) {
            error(lineNo, "piece \"" + current.name + "\": grid without \"end\"");
            bad = true;
            inGrid = false;
        }
        if (inGrid) {
            if (line == "end") {
                inGrid = false;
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
        value = Trim(value);
        if (key == "piece") {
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
            ok = ParseFloat(value, current.zSize) && current.zSize > 0.0f &&
                 InRange(current.zSize, 0.0f, kMaxPieceLength);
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
        } else if (key == "rowLength") {
            ok = ParseFloat(value, current.rowLength) && InRange(current.rowLength, 1.0f, kMaxPieceLength);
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
        } else if (key == "grid") {
            inGrid = true;
            gridFarToNear.clear();
            gridLinesFarToNear.clear();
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
        name = Trim(name.substr(0, name.find('#')));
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
json Part(const std::string& name, const std::string& tag, json box) {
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
    unit["children"].push_back(Part(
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
    unit["children"].push_back(
        Part("Roof", "HitStone", Box({0.0f, S::kTrainHeight + roof / 2, mid}, {S::kWidth, roof, length})));
    unit["children"].push_back(
        Part("JumpTrain", "JumpTrain",
             Box({0.0f, S::kRoofTop + 1.0f + 10.0f, mid}, {S::kWidth, 20.0f, length}, true)));
    return unit;
}

// A moving train (`M`; `S` for one that stops) meeting the runner at the near end of its run of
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
    json slab = Part("Slope", "", Box({0.0f, 0.0f, 0.0f}, {S::kWidth, kThickness, slope}));
    slab["position"] = {0.0f, cy, cz};
    slab["rotation"] = {-angle * 180.0f / 3.14159265f, 0.0f, 0.0f};
    unit["children"].push_back(std::move(slab));
    return unit;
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

// A power-up spawn point: one pickup of each kind, all off; the spawning shows at most one. Each
// pickup's model floats at the runner's chest like a coin and spins.
json PowerUpSpot(float x, float z, bool outTunnel) {
    json kinds = json::array();
    for (const auto& [name, type] : PieceBuilder::kSpawnPickups) {
        kinds.push_back({{"name", name},
                         {"layer", "Default"},
                         {"components", json::array({{{"type", "SphereCollider"},
                                                      {"isTrigger", true},
                                                      {"center", {0.0f, 5.0f, 0.0f}},
                                                      {"radius", 5.0f}},
                                                     {{"type", "TrackObject"}},
                                                     {{"type", type}},
                                                     {{"type", "PickupRotate"}}})},
                         {"children", json::array({{{"name", "Model"}, {"position", {0.0f, 5.0f, 0.0f}}}})}});
    }
    return {{"name", "PowerUpSpot"},
            {"position", {x, 0.0f, z}},
            {"components", json::array({{{"type", "SpawnUpgrade"}, {"outTunnel", outTunnel}}})},
            {"children", kinds}};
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

    for (int lane = 0; lane < kLanes; ++lane) {
        const float x = kLaneX[lane];
        for (size_t row = 0; row < def.rows.size(); ++row) {
            const char c = def.rows[row][static_cast<size_t>(lane)];
            const float z = static_cast<float>(row) * def.rowLength;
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
                children.push_back(Ramp(x, z + def.rowLength));
                break;
            case 'T': {
                // A run of T cells in one lane is one train car.
                if (row > 0 && def.rows[row - 1][static_cast<size_t>(lane)] == 'T') break;
                size_t end = row;
                while (end < def.rows.size() && def.rows[end][static_cast<size_t>(lane)] == 'T')
                    ++end;
                children.push_back(Train(x, z, static_cast<float>(end - row) * def.rowLength));
                break;
            }
            case 'M':
            case 'S': {
                // A run of M (or S) cells in one lane is one moving train.
                if (row > 0 && def.rows[row - 1][static_cast<size_t>(lane)] == c) break;
                size_t end = row;
                while (end < def.rows.size() && def.rows[end][static_cast<size_t>(lane)] == c)
                    ++end;
                children.push_back(
                    MovingTrainAnchor(x, z, static_cast<float>(end - row) * def.rowLength, c == 'S'));
                break;
            }
            case 'c': {
                // A run of c cells in one lane is one line; a lone cell is a single coin.
                if (row > 0 && def.rows[row - 1][static_cast<size_t>(lane)] == 'c') break;
                size_t end = row;
                while (end < def.rows.size() && def.rows[end][static_cast<size_t>(lane)] == 'c')
                    ++end;
                if (end - row == 1) {
                    children.push_back(CoinSpot("CoinSpot", {x, 0.0f, z + def.rowLength / 2}));
                } else {
                    const float length =
                        static_cast<float>(end - row) * def.rowLength - 2 * CoinLayout::kLineInset;
                    children.push_back(CoinLineObject(x, 0.0f, z + CoinLayout::kLineInset, length));
                }
                break;
            }
            case 'a':
                children.push_back(CoinArc(x, z + def.rowLength + S::kBarrierDepth / 2));
                break;
            case 'm': {
                json moving = {{"name", "MovingCoin"}, {"position", {x, 0.0f, z + def.rowLength / 2}}};
                moving["components"] = json::array({{{"type", "TrackObject"}}, {{"type", "MovingCoin"}}});
                moving["children"] = json::array({CoinSpot("CoinSpot", {0.0f, 0.0f, 0.0f})});
                children.push_back(moving);
                break;
            }
            case 'P':
                children.push_back(PowerUpSpot(x, z + def.rowLength / 2, def.envType != EnvType::Mine));
                break;
            default:
                break;
            }
        }
    }
    for (const CoinLineDef& l : def.coinLines)
        children.push_back(CoinLineObject(kLaneX[l.lane], l.height, l.z, l.length));
    return {{"name", def.name}, {"components", json::array({piece})}, {"children", children}};
}

std::vector<engine::GameObject*> PieceBuilder::Instantiate(const std::vector<PieceDef>& defs,
                                                           engine::Transform* parent) {
    // The track swaps the art's materials; give it them before any piece is awoken.
    if (Track* track = Track::Instance()) PieceArt::InstallOn(*track);
    std::vector<engine::GameObject*> out;
    out.reserve(defs.size());
    engine::Scene& scene = engine::Scene::Current();
    for (const PieceDef& def : defs) {
        // Dressed while still under construction, so the piece collects its renderers when awoken.
        scene.BeginConstruction();
        engine::GameObject* go = engine::InstantiateJson(ToPrefab(def), def.file, parent);
        if (go) {
            PieceArt::Dress(*go, def);
            go->transform().SetPosition({0.0f, kParkedY, 0.0f});
            out.push_back(go);
        }
        scene.FinishConstruction(go);
    }
    return out;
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
    for (size_t row = 0; row < def.rows.size(); ++row) {
        for (char cell : def.rows[row]) {
            float z = static_cast<float>(row) * def.rowLength;
            if (cell == '/')
                z = static_cast<float>(row + 1) * def.rowLength - ObstacleSizes::kRampRun; // the slope's foot
            else if (cell != 'B' && cell != 'j' && cell != 'r' && cell != 'T' && cell != 'M' && cell != 'S')
                continue;
            first = std::min(first, std::max(z, 0.0f));
        }
    }
    return first;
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

    std::map<std::string, int> names;
    for (const PieceDef& d : defs)
        if (++names[d.name] == 2) missing.push_back("two pieces are named \"" + d.name + "\"");
    return missing;
}

} // namespace game
