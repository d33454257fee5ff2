#pragma once
// One name table mechanism for every enumeration that data or save files spell by member name.
//
//   RW_ENUM(SwipeDir, Up, Down, Left, Right, None)
//   RW_ENUM(Odd, A = 1, B = 4, C)          // explicit values work too
//
// declares `enum class SwipeDir : int` and lets EnumName / EnumParse / EnumValues convert both
// ways. The table is built once, on first use, from the macro's own text.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

struct EnumTable {
    std::vector<std::string> names;
    std::vector<int> values;
    std::string typeName;

    const std::string* NameOf(int value) const;
    std::optional<int> ValueOf(std::string_view name) const;
};

/// Parses "A, B = 4, C" into names and values (C gets 5).
EnumTable ParseEnumTable(const char* typeName, const char* members);

template <class E> const EnumTable& EnumTableOf() {
    return RwEnumTable(static_cast<E*>(nullptr));
}

/// The member's name, or its number as text for a value with no member.
template <class E> std::string EnumName(E value) {
    const auto& t = EnumTableOf<E>();
    if (const std::string* n = t.NameOf(static_cast<int>(value))) return *n;
    return std::to_string(static_cast<int>(value));
}
template <class E> std::optional<E> EnumParse(std::string_view name) {
    if (auto v = EnumTableOf<E>().ValueOf(name)) return static_cast<E>(*v);
    return std::nullopt;
}
template <class E> std::vector<E> EnumValues() {
    std::vector<E> out;
    for (int v : EnumTableOf<E>().values)
        out.push_back(static_cast<E>(v));
    return out;
}
template <class E> int EnumCount() {
    return static_cast<int>(EnumTableOf<E>().values.size());
}
template <class E> bool EnumIsDefined(int value) {
    return EnumTableOf<E>().NameOf(value) != nullptr;
}

} // namespace engine

#define RW_ENUM(Name, ...)                                                                                   \
    enum class Name : int { __VA_ARGS__ };                                                                   \
    inline const ::engine::EnumTable& RwEnumTable(Name*) {                                                   \
        static const ::engine::EnumTable table = ::engine::ParseEnumTable(#Name, #__VA_ARGS__);              \
        return table;                                                                                        \
    }

// The same inside a class body (the table is a friend, found through the enclosing class).
#define RW_ENUM_NESTED(Name, ...)                                                                            \
    enum class Name : int { __VA_ARGS__ };                                                                   \
    friend const ::engine::EnumTable& RwEnumTable(Name*) {                                                   \
        static const ::engine::EnumTable table = ::engine::ParseEnumTable(#Name, #__VA_ARGS__);              \
        return table;                                                                                        \
    }

// Trait for templates that must tell enums with tables from plain ones.
namespace engine {
template <class E, class = void> struct HasEnumTable : std::false_type {};
template <class E>
struct HasEnumTable<E, std::void_t<decltype(RwEnumTable(static_cast<E*>(nullptr)))>> : std::true_type {};
} // namespace engine
