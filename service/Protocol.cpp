/*
 * Decodes form bodies into fields, checks those fields, and builds the texts that go back in an
 * answer. ParseForm yields percent-decoded values; the validators and parsers work on that decoded
 * text and report a refusal as false or an empty optional. NormaliseInfo brings a user info into
 * one fixed layout by merging new members over a stored one, using the same nick and period
 * checks, and InfoWithNick is that merge with a single member. Infos leave either quoted inside a
 * list row or raw inside the user-name answer. No function keeps state between calls.
 */
#include "service/Protocol.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace service {

namespace {

// Text that came from a store may not be ours; never let a broken byte throw while answering.
std::string Quote(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The result is raw bytes: it may be invalid UTF-8 or hold a zero byte (from %00), so field checks
// have to run on the decoded text, not on the encoded one.
std::optional<std::string> DecodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both hex digits must lie inside the text: "%41" has size 3 and becomes 4 * 16 + 1 =
            // 65, the letter A, while "%4" is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Decodes one UTF-8 sequence at `i`; the code point, or -1 for an invalid, overlong or surrogate
// sequence. Advances `i` past it.
long NextCodePoint(std::string_view s, size_t& i) {
    // The masks below need the byte as 0..255, and char may be signed. On -1 `i` stays where it
    // was, so a loop over a string must stop there or it would never end.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    long cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return -1;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) return -1;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point that needs each length, indexed by `extra`. C0 80 decodes to 0, which is
    // below 0x80, and is refused as overlong.
    static constexpr long kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// An empty country passes too.
bool IsCountry(const std::string& c) {
    if (c.size() > 8) return false;
    for (char ch : c)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return false;
    return true;
}

} // namespace

std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    // `pos` may equal the size: an empty body or a trailing '&' then gives one empty part, which
    // is skipped. After the last part `pos` is size + 1 and the loop ends.
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view part = body.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        auto key = DecodeComponent(part.substr(0, eq));
        // A part without '=' is a key with an empty value. Only the first '=' splits, so "a=b=c"
        // gives the value "b=c".
        auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                  : DecodeComponent(part.substr(eq + 1));
        if (!key || !value || key->empty()) return std::nullopt;
        // Keys are compared after decoding, so "a=1&%61=2" counts as the same field twice.
        if (!fields.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
    }
    return fields;
}

bool IsValidUid(std::string_view uid) {
    if (uid.empty() || uid.size() > 64) return false;
    for (char c : uid)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

// The digit limit is also the overflow guard: any 18 digits fit in int64_t, 19 may not. Leading
// zeros are accepted and count as digits.
std::optional<int64_t> ParseDecimal(std::string_view text, size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int64_t> ParseScore(std::string_view text) {
    // Twelve digits leave room for leading zeros; the range check below does the real limiting.
    auto value = ParseDecimal(text, 12);
    if (!value || *value > kMaxScore) return std::nullopt;
    return value;
}

bool IsValidNick(std::string_view nick) {
    // 32 code points of at most 4 bytes make 128, so the byte limit refuses no name that the count
    // below would accept.
    if (nick.empty() || nick.size() > kMaxNickBytes) return false;
    size_t count = 0;
    for (size_t i = 0; i < nick.size();) {
        const long cp = NextCodePoint(nick, i);
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F))
            return false; // also catches the -1 of a broken sequence
        ++count;
    }
    return count <= kMaxNickCodePoints;
}

std::optional<Period> ParsePeriod(PeriodKind kind, std::string_view text) {
    // The length check comes first so that index 4 exists. Refusing a leading zero gives each
    // period one spelling, and so one board: "202101" is refused, "20211" is not.
    if (text.size() < 5 || text.size() > 7 || text[4] == '0') return std::nullopt;
    const auto year = ParseDecimal(text.substr(0, 4), 4);
    const auto number = ParseDecimal(text.substr(4), 3);
    if (!year || !number || *year < 2000) return std::nullopt;
    // The digits alone don't tell the kind: "202112" is valid as month, week or day 12. Day 366 is
    // accepted in every year.
    const int64_t limit = kind == PeriodKind::Month ? 12 : kind == PeriodKind::Week ? 54 : 366;
    if (*number < 1 || *number > limit) return std::nullopt;
    return Period{kind, static_cast<int>(*year), static_cast<int>(*number), std::string(text)};
}

std::string BoardName(std::string_view tag, const Period& period) {
    const char kind = period.kind == PeriodKind::Month ? 'm' : period.kind == PeriodKind::Week ? 'w' : 'd';
    std::string name(tag);
    name += ':';
    name += kind;
    name += ':';
    name += period.text;
    return name;
}

std::optional<std::string> NormaliseInfo(std::string_view text, std::string_view base, bool requireNick,
                                         std::string* error) {
    auto fail = [&](const char* why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Defaults for members that neither text supplies. Both pass the checks below, so an info
    // written here can serve as a later base.
    std::string country = "NOTSET", week(kNewProfileWeek), nick;
    int64_t medals[3] = {0, 0, 0};
    static constexpr const char* kMedalKeys[3] = {"g", "s", "b"};

    // The base was written by us, so it is read leniently; the new text must pass every rule.
    for (int pass = 0; pass < 2; ++pass) {
        const std::string_view source = pass == 0 ? base : text;
        if (pass == 0 && source.empty()) continue;
        // With exceptions off, a syntax error or invalid UTF-8 gives a discarded value, which is
        // not an object.
        const auto doc = nlohmann::json::parse(source.begin(), source.end(), nullptr, false);
        if (!doc.is_object()) {
            if (pass == 0) continue;
            return fail("info is not a JSON object");
        }
        if (auto it = doc.find("c"); it != doc.end()) {
            if (!it->is_string() || !IsCountry(it->get<std::string>())) return fail("info: bad country");
            country = it->get<std::string>();
        }
        if (auto it = doc.find("w"); it != doc.end()) {
            if (!it->is_string() || !ParsePeriod(PeriodKind::Week, it->get<std::string>()))
                return fail("info: bad week");
            week = it->get<std::string>();
        }
        for (int m = 0; m < 3; ++m) {
            if (auto it = doc.find(kMedalKeys[m]); it != doc.end()) {
                // An integer above the int64_t range turns negative in get and fails the first
                // comparison; 1.0 is not an integer and is refused.
                if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > kMaxMedals)
                    return fail("info: bad medal count");
                medals[m] = it->get<int64_t>();
            }
        }
        if (auto it = doc.find("nick"); it != doc.end()) {
            if (!it->is_string() || !IsValidNick(it->get<std::string>())) return fail("info: bad name");
            nick = it->get<std::string>();
        }
    }
    if (requireNick && nick.empty()) return fail("info: name missing");

    // The game's own layout (one space after each comma), with the nick escaped as JSON so a quote
    // or comma in a name cannot break the lists that carry it.
    std::string out = "{\"c\":" + nlohmann::json(country).dump() + ", \"w\":" + nlohmann::json(week).dump();
    for (int m = 0; m < 3; ++m)
        out += std::string(", \"") + kMedalKeys[m] + "\":" + std::to_string(medals[m]);
    // An empty nick is left out, since reading it back would fail IsValidNick.
    if (!nick.empty()) out += ", \"nick\":" + nlohmann::json(nick).dump();
    out += "}";
    return out;
}

std::string InfoWithNick(std::string_view info, std::string_view nick) {
    // dump throws on invalid UTF-8, which is why the nick has to be checked beforehand.
    const std::string patch = "{\"nick\":" + nlohmann::json(std::string(nick)).dump() + "}";
    auto merged = NormaliseInfo(patch, info, true);
    // If the merge fails, the result holds the nick alone, without country, week or medals.
    return merged ? *merged : patch;
}

std::string StatusJson(int status, std::string_view msg) {
    return "{\"status\":" + std::to_string(status) + ",\"msg\":" + Quote(msg) + "}";
}

std::string QuoteJson(std::string_view text) {
    // Infos are almost always plain ASCII; only other letters need the full UTF-8 check (a byte
    // that is not valid UTF-8 becomes U+FFFD, so the answer stays valid JSON).
    for (unsigned char c : text)
        if (c >= 0x80) return Quote(text);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + text.size() / 4 + 2);
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

void AppendListRow(std::string& out, bool first, int64_t rank, int64_t score, std::string_view quotedInfo) {
    // The longest prefix is 56 characters, a comma, 15 of fixed text and two numbers of 20, so 64
    // holds it with its terminator and `n` is the length really written.
    char numbers[64];
    const int n = std::snprintf(numbers, sizeof numbers, "%s{\"r\":%lld,\"s\":%lld,\"i\":", first ? "" : ",",
                                static_cast<long long>(rank), static_cast<long long>(score));
    out.append(numbers, static_cast<size_t>(n));
    out += quotedInfo;
    out += '}';
}

std::string ListJson(const std::vector<ListRow>& rows) {
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i)
        AppendListRow(out, i == 0, rows[i].rank, rows[i].score, QuoteJson(rows[i].info));
    out += "]";
    return out;
}

// The info goes in unquoted. "=>" starts at index 7 and the info at 10, three further on, and the
// tail is three characters long; changing any of this text breaks the cut by position.
std::string UserNameAnswer(std::string_view info) {
    std::string out = "{\"user\"=> ";
    out += info;
    out += " }\n";
    return out;
}

} // namespace service
