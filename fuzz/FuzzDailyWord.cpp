// The daily word's reward ladder.
#include "fuzz/FuzzSupport.h"
#include "game/meta/DailyWord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    std::vector<game::DailyWord::DailyWordReward> ladder;
    if (game::DailyWord::Parse(fuzz::Text(data, size), ladder)) {
        // Accepted ladders must survive being written and read again. The two aren't compared, so
        // only a crash or sanitizer report counts.
        std::vector<game::DailyWord::DailyWordReward> again;
        game::DailyWord::Parse(game::DailyWord::ToJson(ladder), again);
    }
    return 0;
}
