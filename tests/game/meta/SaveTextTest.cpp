/*
 * Pins the text forms used inside the save: numbers, booleans, lists, maps keyed by enum names,
 * and dates. Valid text must parse to the exact value, and malformed text must give an empty
 * optional or a false return. The lenient cases matter as much as the strict ones, since some
 * readers drop a bad item and keep the rest. No state is shared between the tests.
 */
#include "game/meta/SaveText.h"

#include "game/common/CatalogueTypes.h"
#include "game/meta/DateTime.h"

#include <gtest/gtest.h>

namespace {
namespace st = game::savetext;
using game::DateTime;

TEST(SaveText, IntegersAndBools) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Surrounding blanks and one leading sign are accepted. Separators, exponents, hex and a
    // doubled sign are refused, and 2147483648, one above the largest int32, gives no value
    // instead of wrapping.
    for (const Case& c : {Case{"0", 0}, Case{"-5", -5}, Case{" +12 ", 12}, Case{"\t7\n", 7}, Case{"", {}},
                          Case{"1,000", {}}, Case{"1e3", {}}, Case{"+-1", {}}, Case{"--1", {}}, Case{"-", {}},
                          Case{"2147483647", 2147483647}, Case{"2147483648", {}}, Case{"0x10", {}}})
        EXPECT_EQ(st::ParseInt32(c.text), c.value) << c.text;
    // The smallest int64 has no positive counterpart, so a parser that reads the digits first and
    // negates afterwards would overflow here.
    EXPECT_EQ(st::ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(st::ParseBool("tRuE"), true);
    EXPECT_EQ(st::ParseBool("False"), false);
    EXPECT_EQ(st::ParseBool("1"), std::nullopt);
}

TEST(SaveText, ListsAndMaps) {
    std::vector<int32_t> fixed(3, 9);
    // The vector keeps its size of 3: the extra 7 is dropped here, and the single value below is
    // padded with zeros, not with the old 5 and 6.
    EXPECT_TRUE(st::ParseIntListInto("4,5,6,7", fixed));
    EXPECT_EQ(fixed, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_TRUE(st::ParseIntListInto("1", fixed));
    EXPECT_EQ(fixed, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_FALSE(st::ParseIntList(""));
    EXPECT_FALSE(st::ParseIntList("1,,2"));

    using game::CharacterType;
    const std::map<CharacterType, int32_t> ints = {{CharacterType::zeno, 2}, {CharacterType::mirra, 1}};
    // std::map goes by key, so zeno comes first because of its enum value; the names are not
    // sorted alphabetically.
    EXPECT_EQ(st::FormatEnumIntMap(ints), "zeno,2,mirra,1");
    EXPECT_EQ(st::ParseEnumIntMap<CharacterType>("zeno,2,mirra,1"), ints);
    const std::map<CharacterType, std::vector<int32_t>> lists = {{CharacterType::zeno, {1, 2}},
                                                                 {CharacterType::mirra, {3}}};
    EXPECT_EQ(st::FormatEnumIntListMap(lists), "zeno-1,2;mirra-3");
    // Bad items are skipped one by one: the second Zeno does not replace the first list, and the
    // double dash, the empty item and the name without numbers add nothing.
    EXPECT_EQ(st::ParseEnumIntListMap<CharacterType>("zeno-1,2;mirra-3;Zeno-4;kesh-1-2;;bodan-"), lists);
    EXPECT_EQ(st::FormatEnumBoolMap(std::map<game::HelmType, bool>{{game::HelmType::normal, true}}),
              "normal,True");
}

TEST(DateTime, InvariantFormAndFallback) {
    const DateTime d = DateTime::FromCivil(2021, 7, 4, 13, 5, 9);
    EXPECT_EQ(d.ToInvariantString(), "07/04/2021 13:05:09");
    EXPECT_EQ(DateTime::Parse("07/04/2021 13:05:09"), d);
    EXPECT_EQ(DateTime::Parse("2021-07-04 13:05:09"), d); // the platform's own form
    EXPECT_EQ(DateTime::Parse("2021-07-04T13:05:09.123Z"), d);
    EXPECT_EQ(DateTime::MinValue().ToInvariantString(), "01/01/0001 00:00:00");
    EXPECT_EQ(DateTime::Parse("01/01/0001 00:00:00"), DateTime::MinValue());
    EXPECT_EQ(DateTime::Parse("12/31/9999 23:59:59")->Year(), 9999);
    for (const char* bad : {"", "02/30/2021 00:00:00", "13/01/2021 00:00:00", "07/04/21 13:05:09",
                            "07/04/2021 24:00:00", "07/04/2021", "yesterday"})
        EXPECT_FALSE(DateTime::Parse(bad)) << bad;
    // January has 31 days, and 29 more make 60, so the count starts at 1.
    EXPECT_EQ(DateTime::FromCivil(2024, 2, 29).DayOfYear(), 60);
    EXPECT_EQ(DateTime::FromCivil(2021, 1, 1).DayOfWeek(), 5); // a Friday
    // Sub-second parts are dropped on writing.
    const auto tp = std::chrono::system_clock::time_point(std::chrono::milliseconds(1625403909750LL));
    // The time ends in 750 ms, so rounding instead of cutting would give second 10. The expected
    // hour is UTC, whatever the machine's time zone.
    EXPECT_EQ(DateTime::FromTimePoint(tp).ToInvariantString(), "07/04/2021 13:05:09");
}

} // namespace
