#pragma once
// The OpenGL ES 3.0 backend: draws draw lists and the 2D canvas into the current context. It owns
// the shader programs and the GPU copies of meshes and textures (uploaded on first use and again
// after the data changed, freed when the data dies). Needs a current GLES 3.0 context for every
// call; the data model it draws never needs one.

#include "engine/render/Canvas2D.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

/// Bytes the backend has handed the driver for meshes and textures: what a phone's GPU would hold
/// for them (a software driver holds the same in the process's heap).
struct GpuMemory {
    size_t vertexBytes = 0, indexBytes = 0, textureBytes = 0;
    size_t peakBytes = 0; ///< the most all three together ever were
    size_t total() const { return vertexBytes + indexBytes + textureBytes; }
    void NotePeak() { peakBytes = peakBytes > total() ? peakBytes : total(); }
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Compiles the shaders; false (logged) when the context cannot run them.
    bool Init();
    bool ready() const { return ready_; }

    /// Starts a frame of `width` x `height` pixels and resets the frame's statistics.
    void BeginFrame(int width, int height);
    /// Builds the camera's draw list and draws it, clearing as the camera says.
    void RenderCamera(const Camera& camera, uint64_t frame);
    /// Draws an already built list for `camera`.
    void Draw(const Camera& camera, const DrawList& list);
    void DrawCanvas(const Canvas2D& canvas);
    /// Every enabled camera in depth order, then the canvas; also updates renderer visibility.
    void RenderFrame(const Canvas2D* canvas, uint64_t frame);

    /// The colour buffer as an image, top row first (call before swapping).
    Image ReadPixels() const;
    /// Waits until every command given so far has been carried out (frames with no swap).
    void Finish();

    const RenderStats& stats() const { return stats_; }
    const GpuMemory& gpuMemory() const { return memory_; }
    /// The draw list of the last camera drawn (its batches, for tools and tests).
    const DrawList& lastDrawList() const { return list_; }
    std::string glVersion() const;

    struct Program; // a linked shader with its uniform locations

private:
    struct GpuMesh;
    struct GpuTexture;
    GpuMesh* Upload(const Mesh& m);
    unsigned TextureHandle(const Texture* t);
    void ApplyMaterial(Program& p, const Material& m);
    void FreeDead();

    bool ready_ = false;
    bool warnedDropped_ = false;
    int width_ = 0, height_ = 0;
    RenderStats stats_;
    GpuMemory memory_; // before the maps below: their entries subtract from it as they go
    DrawList list_;
    std::unordered_map<uint64_t, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<uint64_t, std::unique_ptr<GpuTexture>> textures_;
    std::unordered_map<std::string, std::unique_ptr<Program>> programs_;
    std::unique_ptr<Program> uiProgram_;
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    size_t uiVboCapacity_ = 0, uiIboCapacity_ = 0;
    std::vector<uint64_t> deadMeshes_, deadTextures_;
    std::vector<Camera*> cameras_;
};

} // namespace engine
