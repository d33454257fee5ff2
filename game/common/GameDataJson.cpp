/*
 * Turns table text into JSON documents and typed values, reporting bad data through return values
 * and the log instead of exceptions. LoadResource yields a checked document, and Nested opens
 * values that hold further JSON as text. The parsers for numbers, dash lists and colours log
 * nothing and signal bad text by returning false or nothing. FieldReader calls them for single
 * members and turns such a failure into a warning through Bad, leaving the caller's value as it
 * was.
 */
#include "game/common/GameDataJson.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace game::gamedata {
namespace {
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// `out` may be written even when the result is false: "1.5x" stores 1.5 and then fails because
// text is left over. Callers therefore parse into a local and copy it on success.
bool ParseFloat(std::string_view s, float& out) {
    s = TrimView(s);
    if (s.empty()) return false;
    // from_chars takes no leading plus, so it is dropped first. ParseInt has no such step and
    // rejects "+5".
    if (s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan", which the finite test turns away.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(std::string_view s, int& out) {
    s = TrimView(s);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "10-12-14" is cut at offsets 2 and 5 into three items. Each dash separates, so no item can carry
// a minus sign: "-5" begins with an empty item, and "1e-5" is cut into "1e" and "5". An empty
// item, as in "10--12" or "10-", fails the whole list.
template <class T, class F> std::optional<std::vector<T>> SplitDash(std::string_view text, F parse) {
    std::vector<T> out;
    text = TrimView(text);
    if (text.empty()) return out;
    size_t pos = 0;
    while (true) {
        const size_t dash = text.find('-', pos);
        T v{};
        if (!parse(text.substr(pos, dash == std::string_view::npos ? std::string_view::npos : dash - pos), v))
            return std::nullopt;
        out.push_back(v);
        if (dash == std::string_view::npos) break;
        pos = dash + 1;
    }
    return out;
}

const char* KindName(JsonKind k) {
    return k == JsonKind::Object ? "an object" : "a list";
}
bool IsKind(const Json& j, JsonKind k) {
    return k == JsonKind::Object ? j.is_object() : j.is_array();
}
} // namespace

LoadedResource LoadResource(const std::string& path, JsonKind kind) {
    LoadedResource r;
    const std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) {
        r.failure = LoadFailure::Missing;
        return r;
    }
    // Catches blank text before the parser sees it, so it counts as Empty and not as a logged
    // syntax error.
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        r.failure = LoadFailure::Empty;
        return r;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value. It is replaced
    // by a null document below, so callers do not receive the discarded one.
    r.doc = Json::parse(*text, nullptr, false);
    if (r.doc.is_discarded()) {
        engine::Log::Error(path, ": the text is not valid JSON");
        r.doc = Json();
        r.failure = LoadFailure::Unparsable;
        return r;
    }
    if (!IsKind(r.doc, kind)) {
        engine::Log::Error(path, ": the top level must be ", KindName(kind));
        r.doc = Json();
        r.failure = LoadFailure::WrongKind;
    }
    return r;
}

std::optional<Json> Nested(const Json& value) {
    if (value.is_object() || value.is_array()) return value;
    if (!value.is_string()) return std::nullopt;
    // Only one level is opened, and the text may hold any JSON: the string "5" gives the number 5.
    // Callers that need an object or a list use the overload with a kind.
    Json j = Json::parse(value.get_ref<const std::string&>(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::optional<Json> Nested(const Json& value, JsonKind kind) {
    std::optional<Json> j = Nested(value);
    if (!j || !IsKind(*j, kind)) return std::nullopt;
    return j;
}

std::optional<std::vector<float>> ParseDashFloats(std::string_view text) {
    return SplitDash<float>(text, [](std::string_view s, float& v) { return ParseFloat(s, v); });
}

std::optional<std::vector<int>> ParseDashInts(std::string_view text) {
    return SplitDash<int>(text, [](std::string_view s, int& v) { return ParseInt(s, v); });
}

std::string FloatToString(float v) {
    char buf[32];
    // Shortest text that reads back to the same float.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator, so the end pointer supplies the length.
    return std::string(buf, r.ptr);
}

std::string JoinDash(const std::vector<float>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += '-';
        out += FloatToString(values[i]);
    }
    return out;
}

std::string JoinDash(const std::vector<int>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += '-';
        out += std::to_string(values[i]);
    }
    return out;
}

std::optional<Color32> ParseColor(std::string_view text) {
    int parts[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', pos);
        // The first three parts must be followed by a comma and the fourth must not, so both
        // "1,2,3" and "1,2,3,4,5" are refused. Spaces around a part are accepted because ParseInt
        // trims them.
        if ((i < 3) == (comma == std::string_view::npos)) return std::nullopt;
        const std::string_view part = text.substr(pos, i < 3 ? comma - pos : std::string_view::npos);
        if (!ParseInt(part, parts[i]) || parts[i] < 0 || parts[i] > 255) return std::nullopt;
        pos = comma + 1;
    }
    return Color32{static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                   static_cast<uint8_t>(parts[2]), static_cast<uint8_t>(parts[3])};
}

std::string ColorToString(const Color32& c) {
    // Alpha is written even when it is 255, because ParseColor requires four parts.
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// ---- FieldReader ----

void FieldReader::Bad(const char* key, const std::string& what) {
    // The count is what problems() gives the loader once the entry has been read.
    ++problems_;
    engine::Log::Warning(file_, ": ", entry_, ": field \"", key, "\" ", what, "; keeping the default");
}

void FieldReader::Int(const char* key, int& out) {
    // This test must come before the lookup: indexing a const JSON object with an absent key is
    // undefined in nlohmann::json.
    if (!Has(key)) return;
    const Json& v = obj_[key];
    int n = 0;
    if (v.is_number_integer()) {
        // Read wide first so that 3000000000 is reported, not wrapped into an int. A number
        // written 1.0 is not an integer to the library and ends in the last branch.
        const auto wide = v.get<int64_t>();
        if (wide < INT32_MIN || wide > INT32_MAX) return Bad(key, "is out of range");
        out = static_cast<int>(wide);
    } else if (v.is_string() && ParseInt(v.get_ref<const std::string&>(), n)) {
        out = n;
    } else {
        Bad(key, "needs a whole number");
    }
}

void FieldReader::Float(const char* key, float& out) {
    if (!Has(key)) return;
    const Json& v = obj_[key];
    float f = 0.0f;
    if (v.is_number()) {
        f = v.get<float>();
        // A JSON number is held as a double, so 1e39 is valid there but becomes infinity as a
        // float.
        if (!std::isfinite(f)) return Bad(key, "is out of range");
        out = f;
    } else if (v.is_string() && ParseFloat(v.get_ref<const std::string&>(), f)) {
        out = f;
    } else {
        Bad(key, "needs a decimal number");
    }
}

void FieldReader::Bool(const char* key, bool& out) {
    if (!Has(key)) return;
    const Json& v = obj_[key];
    if (v.is_boolean())
        out = v.get<bool>();
    else if (v == "true" || v == "True")
        out = true;
    else if (v == "false" || v == "False")
        out = false;
    else
        Bad(key, "needs true or false");
}

void FieldReader::Text(const char* key, std::string& out) {
    if (!Has(key)) return;
    const Json& v = obj_[key];
    if (v.is_string())
        out = v.get<std::string>();
    else
        Bad(key, "needs a text");
}

void FieldReader::FloatList(const char* key, std::vector<float>& out) {
    if (!Has(key)) return;
    const Json& v = obj_[key];
    if (!v.is_string()) return Bad(key, "needs numbers joined by \"-\"");
    // The list is replaced whole or not at all. An empty text is a valid empty list, so it clears
    // the default instead of keeping it.
    if (auto list = ParseDashFloats(v.get_ref<const std::string&>()))
        out = std::move(*list);
    else
        Bad(key, "needs numbers joined by \"-\"");
}

void FieldReader::IntList(const char* key, std::vector<int>& out) {
    if (!Has(key)) return;
    const Json& v = obj_[key];
    if (!v.is_string()) return Bad(key, "needs whole numbers joined by \"-\"");
    // One item such as "1.5" makes the whole list unusable, since ParseInt must consume all of its
    // text.
    if (auto list = ParseDashInts(v.get_ref<const std::string&>()))
        out = std::move(*list);
    else
        Bad(key, "needs whole numbers joined by \"-\"");
}

void FieldReader::Color(const char* key, Color32& out) {
    if (!Has(key)) return;
    const Json& v = obj_[key];
    if (!v.is_string()) return Bad(key, "needs a colour \"r,g,b,a\"");
    // A part outside the byte range, as in "300,0,0,255", is reported and not clamped.
    if (auto c = ParseColor(v.get_ref<const std::string&>()))
        out = *c;
    else
        Bad(key, "needs a colour \"r,g,b,a\"");
}

} // namespace game::gamedata
