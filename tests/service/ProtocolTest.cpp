// The pure rules of the protocol: form decoding, field checks, the info JSON, the answer shapes
// the game cuts apart, the daily-word signature and the rank order.

#include "service/Protocol.h"

#include "engine/core/Digest.h"
#include "service/DailyWord.h"
#include "service/RankIndex.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace service;

// Runs the service's text rules as plain function calls, without a server or a store. Accepted and
// refused inputs stand side by side in tables, so a limit shows from both sides. Answers are
// judged as the receiver would read them: JSON is parsed back, the user-name answer is cut by
// position, and the daily-word digest is computed again from its parts.
TEST(Form, DecodesAndRefusesAmbiguity) {
    // A plus decodes to a space and percent pairs to their bytes. A name with nothing after the
    // equals sign, or without one, has an empty value, and the trailing ampersand is harmless.
    auto form = ParseForm("uid=42&info=%7B%22nick%22%3A%22a+b%22%7D&empty=&flag&");
    ASSERT_TRUE(form);
    EXPECT_EQ((*form)["uid"], "42");
    EXPECT_EQ((*form)["info"], "{\"nick\":\"a b\"}");
    EXPECT_EQ((*form)["empty"], "");
    EXPECT_EQ((*form)["flag"], "");

    // A repeated name is refused because either value could be meant. The others are a pair that
    // is not hex, two cut pairs and a value without a name.
    for (const char* bad : {"uid=1&uid=2", "a=%zz", "a=%4", "a=%", "=value"})
        EXPECT_FALSE(ParseForm(bad)) << bad;
}

TEST(Fields, Table) {
    struct Case {
        const char* text;
        bool uid, score;
    } cases[] = {
        {"0", true, true},
        {"10000000", true, true},
        {"10000001", true, false},
        {"-5", true, false},
        {"1e3", true, false},
        {"", false, false},
        {"99999999999999999999", true, false},
        {"1' OR '1'='1", false, false},
        {"a-b_C9", true, false},
    };
    // Ids take letters, digits, hyphen and underscore, so -5 and 1e3 are valid ids but not scores.
    // Scores are digits up to 10000000. The text of twenty nines does not fit in 64 bits and must
    // be refused, not wrapped into range.
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUid(c.text), c.uid) << c.text;
        EXPECT_EQ(ParseScore(c.text).has_value(), c.score) << c.text;
    }
    EXPECT_FALSE(IsValidUid(std::string(65, 'a')));
}

TEST(Fields, Nick) {
    EXPECT_TRUE(IsValidNick("Player123456"));
    EXPECT_TRUE(IsValidNick("Zoë \"the, rail\" Ørsted"));
    EXPECT_TRUE(IsValidNick("列车长"));
    EXPECT_TRUE(IsValidNick(std::string(32, 'x')));
    // With ASCII letters the limit is 32.
    EXPECT_FALSE(IsValidNick(std::string(33, 'x')));
    EXPECT_FALSE(IsValidNick(""));
    EXPECT_FALSE(IsValidNick("tab\there"));
    EXPECT_FALSE(IsValidNick("\xC3"));         // cut sequence
    EXPECT_FALSE(IsValidNick("\xC0\xAF"));     // overlong '/'
    EXPECT_FALSE(IsValidNick("\xED\xA0\x80")); // surrogate
}

TEST(Fields, Periods) {
    // A period is a four-digit year followed directly by a number without padding: 20211 is week 1
    // of 2021. A leading zero, as in 202101, is refused, so one week cannot have two spellings and
    // two boards. Only the range is checked: day 366 passes even for 2021, which is not a leap
    // year.
    struct Case {
        PeriodKind kind;
        const char* text;
        bool ok;
    } cases[] = {
        {PeriodKind::Week, "20211", true},   {PeriodKind::Week, "202154", true},
        {PeriodKind::Week, "202155", false}, {PeriodKind::Week, "202101", false},
        {PeriodKind::Week, "20210", false},  {PeriodKind::Week, "2021", false},
        {PeriodKind::Week, "2021x", false},  {PeriodKind::Week, "19991", false},
        {PeriodKind::Month, "202112", true}, {PeriodKind::Month, "202113", false},
        {PeriodKind::Day, "2021366", true},  {PeriodKind::Day, "2021367", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePeriod(c.kind, c.text).has_value(), c.ok) << c.text;
    EXPECT_EQ(BoardName("Highscores", *ParsePeriod(PeriodKind::Week, "20211")), "Highscores:w:20211");
}

TEST(Info, EscapesTheNickAndKeepsTheGameLayout) {
    const std::string nick = "O\"Brien, \\ Zoë 列车";
    // The library writes members in alphabetical order, so b comes first in the sent text. The
    // prefix checked below therefore shows that the layout is rebuilt and not passed through.
    const std::string sent =
        nlohmann::json{{"c", "NOTSET"}, {"w", "201738"}, {"g", 0}, {"s", 0}, {"b", 0}, {"nick", nick}}.dump();
    auto info = NormaliseInfo(sent, "", true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rfind("{\"c\":\"NOTSET\", \"w\":\"201738\", \"g\":0, \"s\":0, \"b\":0, \"nick\":", 0), 0u)
        << *info;
    EXPECT_EQ(nlohmann::json::parse(*info)["nick"], nick);
}

TEST(Info, MergesOverTheStoredInfoAndRefusesBadMembers) {
    const std::string stored = *NormaliseInfo(R"({"c":"DE","g":2,"nick":"Ann"})", "", true);
    // Only s is sent; c, g and nick come from the stored info, and a member that is not known is
    // dropped.
    auto merged = NormaliseInfo(R"({"s":3,"extra":"dropped"})", stored, true);
    ASSERT_TRUE(merged);
    const auto doc = nlohmann::json::parse(*merged);
    EXPECT_EQ(doc["c"], "DE");
    EXPECT_EQ(doc["g"], 2);
    EXPECT_EQ(doc["s"], 3);
    EXPECT_EQ(doc["nick"], "Ann");
    EXPECT_FALSE(doc.contains("extra"));

    // Valid stored info does not rescue a bad member: the whole update is refused instead of being
    // merged in part.
    for (const char* bad : {"[1]", "not json", R"({"g":-1})", R"({"g":1.5})", R"({"s":"3"})",
                            R"({"w":"2021x"})", R"({"c":"A;DROP"})", R"({"nick":""})", R"({"nick":7})"})
        EXPECT_FALSE(NormaliseInfo(bad, stored, true)) << bad;
    EXPECT_FALSE(NormaliseInfo(R"({"c":"DE"})", "", true)) << "a registration needs a name";
    // The new name is escaped on the way in, so its quotes and comma do not break the JSON.
    EXPECT_EQ(nlohmann::json::parse(InfoWithNick(stored, "Bo, \"B\""))["nick"], "Bo, \"B\"");
}

// The game reads the info out of the user-name answer by position: with "=>" at k in a text of
// length L, the L - k - 6 characters from k + 3.
TEST(Answers, UserNameAnswerSurvivesTheGamesCut) {
    // The name itself contains the arrow, so the cut works only if the first arrow in the answer
    // comes before the info.
    const std::string info = *NormaliseInfo(R"({"nick":"a=>b \"q\", c"})", "", true);
    const std::string text = UserNameAnswer(info);
    ASSERT_NE(text.find("nick"), std::string::npos);
    const size_t k = text.find("=>");
    // The cut starts three characters after the arrow begins and ends at k + 3 + (L - k - 6) = L -
    // 3, so the last three characters of the answer are left out.
    EXPECT_EQ(text.substr(k + 3, text.size() - k - 6), info);
}

TEST(Answers, ListRowsCarryTheInfoAsText) {
    const auto doc =
        nlohmann::json::parse(ListJson({{0, 0, R"({"nick":"me"})"}, {1, 900, R"({"nick":"top"})"}}));
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[1]["r"], 1);
    EXPECT_EQ(doc[1]["s"], 900);
    // The info is a JSON text inside a JSON string, so a reader has to parse twice.
    ASSERT_TRUE(doc[1]["i"].is_string());
    EXPECT_EQ(nlohmann::json::parse(doc[1]["i"].get<std::string>())["nick"], "top");
    // The game takes any text holding a quoted "status" for an error; a row must never look like one.
    EXPECT_EQ(ListJson({{1, 1, R"({"nick":"\"status\""})"}}).find("\"status\""), std::string::npos);
}

// The lists quote infos with a fast ASCII path; whatever the text, the quoted form must read back
// as that text (or, for bytes that are not UTF-8, as valid JSON).
TEST(Answers, QuotedTextsReadBackExactly) {
    // The length of 12 keeps the zero byte in the middle, where a plain C string would end, and
    // also takes in the literal's closing zero.
    const std::string texts[] = {
        "",    R"({"nick":"a\"b"})", "back\\slash", std::string("ctl\x01\x1f\n\t\0end", 12), "Zoë Ωmega 日本",
        "\x7f"};
    for (const std::string& text : texts) {
        const std::string quoted = QuoteJson(text);
        // With exceptions off, invalid JSON gives a discarded value, and the check below fails
        // with the text shown instead of throwing.
        const auto doc = nlohmann::json::parse(quoted, nullptr, false);
        ASSERT_TRUE(doc.is_string()) << quoted;
        EXPECT_EQ(doc.get<std::string>(), text) << quoted;
    }
    const auto broken = nlohmann::json::parse(QuoteJson("bad \xff\xfe byte"), nullptr, false);
    ASSERT_TRUE(broken.is_string());
    // Only the readable start is fixed; what stands in for the two bad bytes is left open.
    EXPECT_EQ(broken.get<std::string>().rfind("bad ", 0), 0u);
}

TEST(DailyWordRules, Keys) {
    // A key is four capitals, a number from 0 to 998 without a leading zero, and two capitals.
    for (const char* ok : {"ABCD0XY", "ABCD998XY", "QWER17ZZ"})
        EXPECT_TRUE(DailyWord::IsValidKey(ok)) << ok;
    for (const char* bad :
         {"ABCD999XY", "ABCD01XY", "ABC0XY", "abcd1XY", "ABCD1X", "ABCD1234XY", "ABCD-1XY", ""})
        EXPECT_FALSE(DailyWord::IsValidKey(bad)) << bad;
    EXPECT_TRUE(DailyWord::IsValidSecret(std::string(42, 'a')));
    EXPECT_FALSE(DailyWord::IsValidSecret(std::string(41, 'a')));
    // This one has the right length of 42, so it is the character that gets it refused.
    EXPECT_FALSE(DailyWord::IsValidSecret(std::string(41, 'a') + "!"));
}

TEST(DailyWordRules, AnswerIsSignedTheWayTheGameChecks) {
    const std::string secret = "S3cretS3cretS3cretS3cretS3cretS3cretS3cret";
    DailyWord daily({"RAIL", "TRAIN", "COIN"}, secret);
    const int64_t noon = 1609502400; // 2021-01-01 12:00:00 UTC
    const std::string key = "ABCD17XY";
    const std::string answer = daily.Answer(key, noon);

    std::vector<std::string> f;
    // For the last field find gives npos; the oversized count makes substr run to the end, so the
    // field is stored before the loop breaks.
    for (size_t start = 0;;) {
        const size_t end = answer.find(';', start);
        f.push_back(answer.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    ASSERT_GE(f.size(), 10u);
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[1], daily.WordOfDay(noon));
    EXPECT_EQ(f[2], "2021-01-01");
    EXPECT_EQ(f[9], "43200") << "seconds until the next UTC midnight";
    // Recomputed here from the rule itself, not through the service's helper.
    const std::string input = f[0] + f[1] + f[2] + key + secret + f[4] + f[5] + f[6] + f[7] + f[8] + f[9];
    EXPECT_EQ(f[3], engine::Sha1Hex(input));
    EXPECT_NE(DailyWord({"RAIL", "TRAIN", "COIN"}, std::string(42, 'x')).Answer(key, noon), answer)
        << "the secret enters the digest";
    EXPECT_NE(daily.Answer("ABCD18XY", noon), answer) << "the key enters the digest";

    // These are the first and the last second of the same UTC day, 00:00:00 and 23:59:59.
    EXPECT_EQ(daily.WordOfDay(noon - 12 * 3600), daily.WordOfDay(noon + 12 * 3600 - 1)) << "one word all day";
    EXPECT_NE(daily.WordOfDay(noon), daily.WordOfDay(noon + 86400));
    // The well-known SHA-1 value for abc ties the helper used above to the standard.
    EXPECT_EQ(engine::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Ranks, TiesOrderByIdDescendingAndRangesClip) {
    RankIndex index;
    EXPECT_TRUE(index.Offer("a", 100));
    EXPECT_TRUE(index.Offer("c", 100));
    EXPECT_TRUE(index.Offer("b", 300));
    EXPECT_FALSE(index.Offer("b", 200)) << "a lower score never replaces the best";
    EXPECT_TRUE(index.Offer("a", 400));
    const auto rows = index.Range(0, 99);
    // The asked range of 100 positions is clipped to the three entries present.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].uid, "a");
    EXPECT_EQ(rows[1].uid, "b");
    EXPECT_EQ(rows[2].uid, "c");
    // Ranks count from 1 while range positions count from 0, so position 1 below holds rank 2.
    EXPECT_EQ(index.Find("c")->rank, 3);
    EXPECT_FALSE(index.Find("zz"));
    EXPECT_TRUE(index.Range(3, 10).empty());
    EXPECT_EQ(index.Range(1, 1).at(0).rank, 2);
}
