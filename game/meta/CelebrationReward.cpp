/*
 * Writes a reward as one line of comma-terminated text and reads it back; both directions rely on
 * the same fixed field order, so a change to one needs the same change in the other.
 */
#include "game/meta/CelebrationReward.h"

#include "game/meta/SaveText.h"

namespace game {

std::string CelebrationReward::ToString() const {
    std::string out;
    auto field = [&out](const std::string& s) {
        out += s;
        out += ',';
    };
    field(engine::EnumName(origin));
    field(engine::EnumName(rewardType));
    field(std::to_string(amount));
    field(engine::EnumName(characterType));
    field(std::to_string(characterThemeIndex));
    field(engine::EnumName(helmType));
    field(engine::EnumName(helmPower));
    field(engine::EnumName(powerupType));
    field(std::to_string(Uid));
    field(std::to_string(score));
    return out;
}

bool CelebrationReward::Parse(std::string_view text) {
    ResetToDefaultValues();
    const auto parts = savetext::Split(text, ',');
    // The comma after the tenth field yields an eleventh, empty part, so a complete line passes
    // with 11 parts.
    if (parts.size() <= 10) return true;

    using namespace savetext;
    const auto o = ParseEnumExact<CelebrationRewardOrigin>(parts[0]);
    const auto t = ParseEnumExact<CelebrationRewardType>(parts[1]);
    const auto a = ParseInt32(parts[2]);
    const auto c = ParseEnumExact<CharacterType>(parts[3]);
    const auto ti = ParseInt32(parts[4]);
    const auto h = ParseEnumExact<HelmType>(parts[5]);
    const auto hp = ParseEnumExact<HelmAbility>(parts[6]);
    const auto p = ParseEnumExact<PropType>(parts[7]);
    const auto u = ParseInt64(parts[8]);
    const auto s = ParseInt32(parts[9]);
    // All ten are converted before any member is written, so one bad field cannot leave a
    // half-read reward. The test is for a missing result: an amount of 0 passes.
    if (!o || !t || !a || !c || !ti || !h || !hp || !p || !u || !s) {
        ResetToDefaultValues();
        return false;
    }
    origin = *o;
    rewardType = *t;
    amount = *a;
    characterType = *c;
    characterThemeIndex = *ti;
    helmType = *h;
    helmPower = *hp;
    powerupType = *p;
    Uid = *u;
    score = *s;
    return true;
}

} // namespace game
