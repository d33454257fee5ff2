#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Memory.h"
#include "game/common/Parking.h"
#include "game/content/PieceArt.h"
#include "game/content/PieceBuilder.h"
#include "game/track/Track.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

// Building pieces into the scene, apart from the text reader and the prefab layout so the fuzz
// build links those without the scene loader and the track.
namespace game {

namespace {
// The pieces' static models are pure geometry and most of the cost of building the catalogue:
// workers make them in catalogue order while this thread builds the objects, and this thread
// makes the next unclaimed one itself rather than wait, so one core or none to spare still works.
class StaticModels {
public:
    explicit StaticModels(const std::vector<PieceDef>& defs)
        : defs_(defs), models_(defs.size()), done_(defs.size()) {
        const unsigned cores = std::thread::hardware_concurrency();
        // Two at most: the sounds are being made beside them.
        const unsigned helpers = cores > 1 ? std::min(cores - 1, 2u) : 0u;
        for (unsigned i = 0; i < helpers && defs.size() > 1; ++i) {
            try {
                workers_.emplace_back([this] {
                    while (MakeOne()) {
                    }
                });
            } catch (const std::system_error&) {
                break; // fewer helpers; this thread makes the rest
            }
        }
    }
    ~StaticModels() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        room_.notify_all(); // the jthreads finish the one in hand and join
    }

    engine::MeshPtr Take(size_t i) {
        for (;;) {
            std::unique_lock<std::mutex> hold(lock_);
            if (done_[i]) {
                if (failure_) std::rethrow_exception(failure_);
                taken_ = i + 1;
                room_.notify_all();
                return std::move(models_[i]);
            }
            if (i >= next_) {
                // Not claimed yet: claim the next one in the same hold and make it here. Checking
                // and claiming under two holds let the helpers claim the whole window between
                // them, and this thread then waited for room only its own take could make.
                const size_t mine = next_++;
                hold.unlock();
                Make(mine);
                continue;
            }
            made_.wait(hold, [&] { return done_[i] != 0; });
        }
    }

private:
    static constexpr size_t kAhead = 6;

    // A helper's turn: the next model, once it is within a few of the pieces taken.
    bool MakeOne() {
        size_t i = 0;
        {
            // Only a few ahead of the pieces taken: with a GPU each model goes there and its arrays
            // go once taken, so the models in flight are all the memory they cost at once.
            std::unique_lock<std::mutex> hold(lock_);
            room_.wait(hold, [&] { return stop_ || next_ < taken_ + kAhead; });
            if (stop_ || next_ >= defs_.size()) return false;
            i = next_++;
        }
        Make(i);
        return true;
    }

    void Make(size_t i) {
        engine::MeshPtr m;
        std::exception_ptr failure;
        try {
            m = PieceArt::StaticModel(defs_[i]);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            models_[i] = std::move(m);
            done_[i] = 1;
            if (failure && !failure_) failure_ = failure;
        }
        made_.notify_all();
    }

    const std::vector<PieceDef>& defs_;
    std::vector<engine::MeshPtr> models_;
    std::vector<char> done_;
    std::exception_ptr failure_;
    std::mutex lock_;
    std::condition_variable made_, room_;
    size_t next_ = 0, taken_ = 0;
    bool stop_ = false;
    std::vector<std::jthread> workers_; // last: joined before the rest goes
};
} // namespace

std::vector<engine::GameObject*> PieceBuilder::Instantiate(const std::vector<PieceDef>& defs,
                                                           engine::Transform* parent) {
    // The track swaps the art's materials; give it them before any piece is awoken.
    if (Track* track = Track::Instance()) PieceArt::InstallOn(*track);
    std::vector<engine::GameObject*> out;
    out.reserve(defs.size());
    {
        StaticModels models(defs);
        engine::Scene& scene = engine::Scene::Current();
        for (size_t i = 0; i < defs.size(); ++i) {
            const PieceDef& def = defs[i];
            // Dressed while still under construction, so the piece collects its renderers when awoken.
            scene.BeginConstruction();
            engine::GameObject* go = engine::InstantiateJson(ToPrefab(def), def.file, parent);
            engine::MeshPtr model = models.Take(i);
            if (go) {
                PieceArt::Dress(*go, def, std::move(model));
                go->transform().SetPosition({0.0f, kParkedY, 0.0f});
                out.push_back(go);
            }
            scene.FinishConstruction(go);
        }
    }
    // The helpers are joined. The models' building scratch (and, with a GPU, the arrays just
    // uploaded) is free now, much of it in the helpers' own arenas, which nothing else reuses.
    engine::ReleaseFreeMemory();
    return out;
}

} // namespace game
