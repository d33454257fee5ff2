/*
 * Wraps a text listener around one engine request, giving it the body's address when there is a
 * body and null when there is none.
 */
#include "game/meta/NimboHttpHelper.h"

namespace game {

uint64_t NimboHttpHelper::MakeRequest(const std::string& url, NimboListener callback,
                                      const engine::HttpForm& params) {
    auto done = [callback = std::move(callback)](const engine::HttpResult& r) {
        if (!callback) return;
        // The text belongs to the result, so a listener that needs it later must copy it.
        callback(r.body ? &*r.body : nullptr);
    };
    return params.empty() ? engine::Http::Get(url, std::move(done))
                          : engine::Http::Post(url, params, std::move(done));
}

} // namespace game
