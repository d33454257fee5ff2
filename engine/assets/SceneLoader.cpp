/*
 * Builds the root objects of a scene document, either in one call or a few per frame.
 * LoadSceneAsync reads the document at once and queues a job; the end-of-frame system then runs
 * SceneLoaderStep::Run, which works through the queue from the front and finishes each operation.
 * The queue and the budget are shared without a lock, so loads must be started on the thread that
 * runs the frames.
 */
#include "engine/assets/SceneLoader.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

#include <deque>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Holding doc keeps the parsed tree alive until the last root is built, even if the prefab cache
// is cleared meanwhile. next is the index of the root to build next.
struct Job {
    std::shared_ptr<AsyncOperation> op;
    std::shared_ptr<const nlohmann::json> doc;
    std::string file;
    size_t next = 0;
    size_t total = 0;
};

struct LoaderState {
    std::deque<Job> jobs;
    int perFrame = 8;
    bool registered = false;
};

LoaderState& L() {
    static LoaderState s;
    return s;
}

const nlohmann::json* ObjectsOf(const nlohmann::json& doc) {
    auto it = doc.find("objects");
    return it != doc.end() && it->is_array() ? &*it : nullptr;
}

std::shared_ptr<const nlohmann::json> ReadScene(const std::string& name, std::string& file) {
    file = "Scenes/" + name;
    auto doc = Prefab::Load(file);
    if (!doc) return nullptr;
    if (!ObjectsOf(*doc)) {
        Log::Warning(file, ": a scene needs a list \"objects\"");
        return nullptr;
    }
    return doc;
}

} // namespace

// Kept out of the anonymous namespace: AsyncOperation befriends SceneLoader only.
struct SceneLoaderStep {
    static void Run() {
        LoaderState& s = L();
        int budget = s.perFrame;
        while (budget > 0 && !s.jobs.empty()) {
            // push_back on a deque leaves references to its elements valid, so a load queued while
            // an object is being built does not disturb job.
            Job& job = s.jobs.front();
            const nlohmann::json& objects = *ObjectsOf(*job.doc);
            while (budget > 0 && job.next < job.total) {
                InstantiateJson(objects[job.next++], job.file);
                --budget;
            }
            // With 20 roots and a budget of 8, three frames report 0.4, 0.8 and 1.0, and the 4
            // builds left over go to the next job. A scene without roots uses no budget and
            // finishes here.
            SetProgress(*job.op,
                        job.total ? static_cast<float>(job.next) / static_cast<float>(job.total) : 1.0f);
            if (job.next >= job.total) {
                // The pop destroys job, so the operation is held separately. Popping first also
                // means the completed callback sees a queue without this load.
                auto op = job.op;
                s.jobs.pop_front();
                Finish(*op, true);
            }
        }
    }
    static void SetProgress(AsyncOperation& op, float p);
    static void Finish(AsyncOperation& op, bool ok);
};

namespace {
void EnsureRegistered() {
    LoaderState& s = L();
    // Asked on every load, so the system is put back if it has gone since; the flag keeps the
    // reset hook from being registered twice.
    if (Engine::HasSystem("scene-loader")) return;
    Engine::SetSystem(FramePhase::EndOfFrame, "scene-loader", [] { SceneLoaderStep::Run(); });
    if (!s.registered) {
        s.registered = true;
        RegisterSingletonReset([] {
            L().jobs.clear();
            L().perFrame = 8;
        });
    }
}
} // namespace

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(const std::string& name) {
    EnsureRegistered();
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = name;
    Job job;
    job.op = op;
    job.doc = ReadScene(name, job.file);
    // A failed read comes back already done and never enters the queue, so completed is not called
    // for it; callers should test isDone.
    if (!job.doc) {
        op->ok_ = false;
        op->done_ = true;
        op->progress_ = 1.0f;
        return op;
    }
    job.total = ObjectsOf(*job.doc)->size();
    L().jobs.push_back(std::move(job));
    return op;
}

bool SceneLoader::LoadScene(const std::string& name) {
    std::string file;
    auto doc = ReadScene(name, file);
    if (!doc) return false;
    for (const auto& obj : *ObjectsOf(*doc))
        InstantiateJson(obj, file);
    return true;
}

void SceneLoader::SetObjectsPerFrame(int n) {
    // A budget below 1 would leave queued jobs waiting forever.
    L().perFrame = n < 1 ? 1 : n;
}
int SceneLoader::pending() {
    return static_cast<int>(L().jobs.size());
}

void SceneLoaderStep::SetProgress(AsyncOperation& op, float p) {
    op.progress_ = p;
}
void SceneLoaderStep::Finish(AsyncOperation& op, bool ok) {
    op.ok_ = ok;
    op.done_ = true;
    op.progress_ = 1.0f;
    if (op.completed) op.completed(op);
}

} // namespace engine
