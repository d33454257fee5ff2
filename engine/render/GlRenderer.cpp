/*
 * Draws camera lists and the 2D canvas through OpenGL ES 3, keeping GPU copies of meshes and
 * textures by id. Init builds the programs and shared buffers and must succeed before drawing,
 * with a context current. BeginFrame sets the size, resets the counters and frees copies of
 * destroyed objects; RenderFrame then draws each camera and finally the canvas. Upload and
 * TextureHandle create copies on first use and refresh them when the source's version changes,
 * while the copies' destructors keep the memory totals in step. ReadPixels fetches the finished
 * picture.
 */
#include "engine/render/GlRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/VertexFormat.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstring>
#include <string>

// Sections: shader sources · programs · uploads · drawing the 3D lists · the 2D canvas · read-back

namespace engine {

// ---- Shader sources ----
namespace {

// One source, compiled once per built-in shader with its MODE_ define. The view-space bend by the
// global "_Distort" (x sideways, y up, growing with the square of the depth) gives the world its
// curve in the mine; the sky and the UI are left straight.
const char* kWorldVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uDistort;
uniform vec4 uMainTexST;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out float vDepth;
void main() {
    vec4 view = uView * (aModel * vec4(aPos, 1.0));
#ifndef MODE_SKY
    view.x += uDistort.x * view.z * view.z;
    view.y += uDistort.y * view.z * view.z;
#endif
    gl_Position = uProj * view;
    vNormal = mat3(aModel) * aNormal;
    vUV = aUV * uMainTexST.xy + uMainTexST.zw;
    vColor = aColor;
    vDepth = view.z;
}
)";

// Fog and fade are linear ramps over view depth: with fog from 20 to 60, depth 30 gives a quarter
// of the fog colour. The 0.001 floor avoids dividing by zero when both ends are equal. Sky ignores
// light and fog and mixes towards uColor by uTintValue. Additive multiplies colour by alpha
// itself, to suit its ONE, ONE blending.
const char* kWorldFs = R"(
precision mediump float;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in float vDepth;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec4 uTintColor;
uniform float uTintValue;
uniform vec3 uLightDir;
uniform vec4 uLightColor;
uniform vec4 uAmbient;
uniform vec4 uFogColor;
uniform vec3 uFog; // start, end, on
uniform vec2 uFade; // near, far
out vec4 fragColor;
void main() {
    vec4 tex = texture(uMainTex, vUV);
    vec4 base = tex * vColor * uColor;
#if defined(MODE_LIT) || defined(MODE_FADE)
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = base.rgb * (uAmbient.rgb + uLightColor.rgb * diffuse);
    float fog = uFog.z > 0.5 ? clamp((vDepth - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) : 0.0;
    lit = mix(lit, uFogColor.rgb, fog);
    float alpha = base.a;
#ifdef MODE_FADE
    alpha *= 1.0 - clamp((vDepth - uFade.x) / max(uFade.y - uFade.x, 0.001), 0.0, 1.0);
#endif
    fragColor = vec4(lit, alpha);
#elif defined(MODE_SKY)
    vec4 sky = tex * vColor;
    fragColor = vec4(mix(sky.rgb, uColor.rgb, clamp(uTintValue, 0.0, 1.0)), 1.0);
#elif defined(MODE_ADDITIVE)
    vec4 c = base * uTintColor;
    fragColor = vec4(c.rgb * c.w, c.w);
#else
    fragColor = base;
#endif
}
)";

// Maps pixels to clip space with the origin at the bottom left: on an 800-pixel-wide screen x 0
// becomes -1, 400 becomes 0 and 800 becomes 1.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";

// One shader serves both pictures and text, because coverage textures are set up to sample as
// white with the coverage in alpha.
const char* kUiFs = R"(
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUV) * vColor; }
)";

// Returns 0 on failure, which is never a valid shader name, after logging the driver's message
// under the name in `what`.
unsigned Compile(GLenum type, const std::string& src, const std::string& what) {
    const unsigned s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("shader ", what, " does not compile: ", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// With its mip chain, if it has one.
size_t TextureBytes(int w, int h, int channels, bool mips) {
    // A 4x2 image with 4 channels and mips counts 32 + 8 + 4 = 44 bytes. Each side halves but
    // stops at 1, so narrow images still reach 1x1.
    size_t bytes = 0;
    for (;;) {
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels);
        if (!mips || (w == 1 && h == 1)) return bytes;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

} // namespace

// ---- Programs ----

struct GlRenderer::Program {
    // Owned by this object; zero means nothing to delete.
    unsigned id = 0;
    std::string shader;
    // -1 marks a uniform the program does not use. GL ignores writes to location -1, and the
    // drawing code also tests for it to skip whole groups of work.
    int uView = -1, uProj = -1, uDistort = -1, uMainTexST = -1, uMainTex = -1, uColor = -1, uTintColor = -1,
        uTintValue = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uFogColor = -1, uFog = -1,
        uFade = -1, uScreen = -1;
    ~Program() {
        if (id) glDeleteProgram(id);
    }
};

// Owns one mesh's GL objects and its share of the memory totals. Destruction gives both back, so
// it has to happen while the context is current and the referenced totals are alive.
struct GlRenderer::GpuMesh {
    explicit GpuMesh(GpuMemory& m) : memory(m) {}
    GpuMemory& memory;
    unsigned vao = 0, vbo = 0, ibo = 0;
    // The mesh version last uploaded; a difference from the mesh's own triggers a new upload.
    uint64_t version = 0;
    // Allocated sizes, not the bytes in use: they only grow, and the destructor subtracts exactly
    // these.
    size_t vboBytes = 0, iboBytes = 0;
    bool shortIndices = false;
    ~GpuMesh() {
        memory.vertexBytes -= vboBytes;
        memory.indexBytes -= iboBytes;
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
    }
};

// The same ownership as for meshes: the texture name and its counted bytes go together.
struct GlRenderer::GpuTexture {
    explicit GpuTexture(GpuMemory& m) : memory(m) {}
    GpuMemory& memory;
    unsigned id = 0;
    uint64_t version = 0;
    size_t bytes = 0;
    ~GpuTexture() {
        memory.textureBytes -= bytes;
        if (id) glDeleteTextures(1, &id);
    }
};

namespace {
// Declared ahead because Init calls it before its definition further down.
std::unique_ptr<GlRenderer::Program> Link(const char* vs, const char* fs, const std::string& defines,
                                          const std::string& name);
}

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // Without a finished Init neither the shared buffers nor the hooks below were set up.
    if (!ready_) return;
    // The copies are released here, before the body ends, while the totals they subtract from are
    // certainly still there.
    meshes_.clear();
    textures_.clear();
    programs_.clear();
    uiProgram_.reset();
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (uiIbo_) glDeleteBuffers(1, &uiIbo_);
    // The uploader captured `this`, so it must not stay registered once the renderer is gone.
    gpu::SetUploader(nullptr);
    gpu::SetTracking(false);
}

std::string GlRenderer::glVersion() const {
    // glGetString gives null on error, for instance without a current context; that shows as "?".
    const auto* v = glGetString(GL_VERSION);
    const auto* r = glGetString(GL_RENDERER);
    return std::string(v ? reinterpret_cast<const char*>(v) : "?") + " / " +
           (r ? reinterpret_cast<const char*>(r) : "?");
}

bool GlRenderer::Init() {
    // A second call is harmless and does not rebuild anything.
    if (ready_) return true;
    // Unlit and Transparent compile to the same shader code; they differ in the blend and depth
    // state that ApplyMaterial sets.
    const std::pair<const char*, const char*> modes[] = {
        {Shaders::Lit, "MODE_LIT"},     {Shaders::Fade, "MODE_FADE"},
        {Shaders::Unlit, "MODE_UNLIT"}, {Shaders::Transparent, "MODE_UNLIT"},
        {Shaders::Sky, "MODE_SKY"},     {Shaders::Additive, "MODE_ADDITIVE"}};
    for (const auto& [name, define] : modes) {
        auto p = Link(kWorldVs, kWorldFs, std::string("#define ") + define + "\n", name);
        // ready_ is still false here, so a later call starts over and replaces the programs
        // already stored.
        if (!p) return false;
        p->shader = name;
        programs_[name] = std::move(p);
    }
    uiProgram_ = Link(kUiVs, kUiFs, "", "UI");
    if (!uiProgram_) return false;
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    // What a mesh without normals, UVs or colours reads (its attribute is disabled; these values
    // are the context's, not a vertex array's).
    glVertexAttrib4f(1, 0.0f, 1.0f, 0.0f, 0.0f);
    // A missing UV reads (0, 0), so the whole mesh samples one point of its texture.
    glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 1.0f);
    // White leaves the product of texture, vertex colour and material colour unchanged.
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    // From here on FreeDead can collect the ids of destroyed meshes and textures. Tracking and the
    // uploader start only once everything that can fail has succeeded.
    gpu::SetTracking(true);
    gpu::SetUploader([this](Mesh& m) { Upload(m); });
    ready_ = true;
    return true;
}

namespace {
std::unique_ptr<GlRenderer::Program> Link(const char* vs, const char* fs, const std::string& defines,
                                          const std::string& name) {
    // GLSL requires the version directive before anything but blanks and comments, so the mode
    // define follows it.
    const std::string head = "#version 300 es\n" + defines;
    const unsigned v = Compile(GL_VERTEX_SHADER, head + vs, name + " (vertex)");
    const unsigned f = Compile(GL_FRAGMENT_SHADER, head + fs, name + " (fragment)");
    if (!v || !f) return nullptr;
    auto p = std::make_unique<GlRenderer::Program>();
    p->id = glCreateProgram();
    glAttachShader(p->id, v);
    glAttachShader(p->id, f);
    glLinkProgram(p->id);
    // Deleting an attached shader only marks it; GL frees it when the program that holds it is
    // deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
        Log::Error("shader ", name, " does not link: ", log);
        // Dropping `p` here runs its destructor, which deletes the failed program.
        return nullptr;
    }
    // Uniforms that a mode's code does not use are removed by the linker and come back as -1.
    auto loc = [&](const char* n) { return glGetUniformLocation(p->id, n); };
    p->uView = loc("uView");
    p->uProj = loc("uProj");
    p->uDistort = loc("uDistort");
    p->uMainTexST = loc("uMainTexST");
    p->uMainTex = loc("uMainTex");
    p->uColor = loc("uColor");
    p->uTintColor = loc("uTintColor");
    p->uTintValue = loc("uTintValue");
    p->uLightDir = loc("uLightDir");
    p->uLightColor = loc("uLightColor");
    p->uAmbient = loc("uAmbient");
    p->uFogColor = loc("uFogColor");
    p->uFog = loc("uFog");
    p->uFade = loc("uFade");
    p->uScreen = loc("uScreen");
    return p;
}
} // namespace

// ---- Uploads ----

GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& m) {
    if (m.arraysDropped()) {
        // Only a GPU copy was kept (gpu::UploadNow); one made by another context is gone.
        auto it = meshes_.find(m.id());
        // The copy counts only if its version matches; with the arrays gone, a stale one cannot be
        // refreshed.
        if (it != meshes_.end() && it->second->version == m.version()) return it->second.get();
        // One message per renderer, not per mesh or frame, since this is reached for each draw of
        // such a mesh.
        if (!warnedDropped_) {
            warnedDropped_ = true;
            Log::Error("mesh \"", m.name, "\" has no GPU copy and no arrays to upload; not drawn");
        }
        return nullptr;
    }
    // Creates an empty slot for an unseen id; the GL names are made once and reused by later
    // uploads.
    auto& slot = meshes_[m.id()];
    if (!slot) {
        slot = std::make_unique<GpuMesh>(memory_);
        glGenVertexArrays(1, &slot->vao);
        glGenBuffers(1, &slot->vbo);
        glGenBuffers(1, &slot->ibo);
    }
    GpuMesh& g = *slot;
    // The usual way out: Draw calls this for each batch, and an unchanged mesh costs just the
    // lookup.
    if (g.version == m.version()) return &g;
    g.version = m.version();
    // Scratch for this upload only: uploads are rare (first draw, after a change), and a buffer kept
    // between them would hold the biggest mesh ever drawn for the rest of the session.
    const VertexLayout layout = LayoutFor(m);
    std::vector<uint8_t> verts;
    PackVertices(m, layout, verts);
    g.shortIndices = FitsShortIndices(m.vertexCount());
    std::vector<uint16_t> shorts;
    // Narrowing to 16 bits is allowed only when the vertex count fits, and halves the index
    // memory: 3000 indices take 6000 bytes instead of 12000.
    if (g.shortIndices) shorts.assign(m.indices.begin(), m.indices.end());
    const void* indexData = g.shortIndices ? static_cast<const void*>(shorts.data()) : m.indices.data();
    // Bound before the attribute and index setup below, because the vertex array records both.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const size_t vb = verts.size(), ib = m.indices.size() * (g.shortIndices ? 2 : 4);
    // Storage grows but does not shrink. After a 1000-byte mesh, a 600-byte version reuses the
    // buffer and the total stays at 1000; a later 1500 adds only 500.
    if (vb > g.vboBytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), verts.data(), GL_DYNAMIC_DRAW);
        memory_.vertexBytes += vb - g.vboBytes;
        g.vboBytes = vb;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), verts.data());
    }
    const auto stride = static_cast<GLsizei>(layout.stride);
    // With a buffer bound, GL takes the pointer argument as a byte offset into it.
    auto at = [](int offset) { return reinterpret_cast<void*>(static_cast<size_t>(offset)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    // A missing attribute is disabled and reads the default set in Init.
    if (layout.normal >= 0) {
        glEnableVertexAttribArray(1);
        // The packed 10-10-10-2 format demands a component count of 4; normalising maps the signed
        // integers to -1..1, and the shader reads just xyz.
        glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, at(layout.normal));
    } else {
        glDisableVertexAttribArray(1);
    }
    if (layout.uv >= 0) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(layout.uv));
    } else {
        glDisableVertexAttribArray(2);
    }
    if (layout.color >= 0) {
        glEnableVertexAttribArray(3);
        // Four bytes normalised to 0..1, so 255 reads as 1.0.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.color));
    } else {
        glDisableVertexAttribArray(3);
    }
    // This binding is stored in the bound vertex array, so Draw need not bind the index buffer
    // again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    if (ib > g.iboBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), indexData, GL_DYNAMIC_DRAW);
        memory_.indexBytes += ib - g.iboBytes;
        g.iboBytes = ib;
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), indexData);
    }
    memory_.NotePeak();
    // The model matrix comes per instance from the shared instance buffer (pointed per draw).
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A mat4 attribute takes four locations, one per column, here 4 to 7. Divisor 1 moves to the
    // next matrix once per instance instead of once per vertex.
    for (int k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(static_cast<GLuint>(4 + k));
        glVertexAttribDivisor(static_cast<GLuint>(4 + k), 1);
    }
    // Unbinding keeps later index-buffer binds from changing this mesh's recorded state.
    glBindVertexArray(0);
    return &g;
}

// Returns the GL name, uploading first if needed. Upload binds to the active texture unit, and an
// up-to-date texture is not bound at all, so callers bind the result themselves.
unsigned GlRenderer::TextureHandle(const Texture* t) {
    // Null stands for plain white, which leaves the colours it is multiplied with unchanged.
    if (!t) t = Texture::White().get();
    auto& slot = textures_[t->id()];
    if (!slot) {
        slot = std::make_unique<GpuTexture>(memory_);
        glGenTextures(1, &slot->id);
    }
    GpuTexture& g = *slot;
    // Filter, wrap and mipmap settings are also applied only in this branch, so altering them
    // shows on the GPU when the version differs.
    if (g.version != t->version()) {
        g.version = t->version();
        glBindTexture(GL_TEXTURE_2D, g.id);
        const Image& img = t->image();
        // Rows are tightly packed. A one-channel image 5 pixels wide has 5-byte rows, while GL's
        // default alignment of 4 would expect 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The old size leaves the total before g.bytes is overwritten; the new one is added once
        // it is known.
        memory_.textureBytes -= g.bytes;
        // An image without pixels becomes a single white texel, so drawing with it still works.
        if (img.empty()) {
            const uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            g.bytes = 4;
        } else {
            // A coverage-only image is one red channel that samples as white with it as alpha.
            const bool alpha = img.channels == 1;
            const GLenum format = alpha ? GL_RED : GL_RGBA;
            // A null pointer reserves the storage without filling it; the bands below write the
            // rows.
            glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, img.width, img.height, 0, format,
                         GL_UNSIGNED_BYTE, nullptr);
            const GLint swizzle[4] = {alpha ? GL_ONE : GL_RED, alpha ? GL_ONE : GL_GREEN,
                                      alpha ? GL_ONE : GL_BLUE, alpha ? GL_RED : GL_ALPHA};
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
            // Rows flip on upload so v = 0 is the image's bottom row, as UVs expect. A band at a
            // time: a flipped copy of the whole image would sit on top of the driver's own.
            const size_t row = static_cast<size_t>(img.width) * static_cast<size_t>(img.channels);
            // About 256 KB per band: a row of 1024 RGBA pixels is 4096 bytes, giving 64 rows. A
            // row larger than the budget divides to 0 and is raised to 1.
            const int band = std::max(1, std::min(img.height, static_cast<int>(256 * 1024 / row)));
            std::vector<uint8_t> flipped(static_cast<size_t>(band) * row);
            for (int y0 = 0; y0 < img.height; y0 += band) {
                // The last band may be shorter: 100 rows in bands of 64 go up as 64 and 36.
                const int rows = std::min(band, img.height - y0);
                // Texture row y0 + k takes image row height - 1 - y0 - k. For height 100, texture
                // row 0 reads row 99 and texture row 64 reads row 35.
                for (int k = 0; k < rows; ++k)
                    std::memcpy(&flipped[static_cast<size_t>(k) * row],
                                &img.pixels[static_cast<size_t>(img.height - 1 - y0 - k) * row], row);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, img.width, rows, format, GL_UNSIGNED_BYTE,
                                flipped.data());
            }
            g.bytes = TextureBytes(img.width, img.height, img.channels, t->mipmaps);
        }
        memory_.textureBytes += g.bytes;
        memory_.NotePeak();
        const bool mips = t->mipmaps && !img.empty();
        // Built from level 0, so it has to wait until all bands are in.
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        const bool point = t->filter == TextureFilter::Point;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        // A mipmap filter on a texture without its chain would make it incomplete and it would
        // sample as black, so the choice follows `mips`.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mips ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                             : (point ? GL_NEAREST : GL_LINEAR));
        const GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return g.id;
}

void GlRenderer::FreeDead() {
    // Member vectors keep their capacity from frame to frame; they are emptied so that old ids are
    // not erased again.
    deadMeshes_.clear();
    deadTextures_.clear();
    gpu::TakeDestroyed(deadMeshes_, deadTextures_);
    // Erasing destroys the GPU copy, which deletes its GL objects and lowers the totals. An id
    // that was never uploaded is simply not found.
    for (uint64_t id : deadMeshes_)
        meshes_.erase(id);
    for (uint64_t id : deadTextures_)
        textures_.erase(id);
}

// ---- Drawing the 3D lists ----

void GlRenderer::BeginFrame(int width, int height) {
    // The size stays in use for viewports, the canvas scale and read-back until the next
    // BeginFrame.
    width_ = width;
    height_ = height;
    stats_ = RenderStats();
    FreeDead();
}

void GlRenderer::RenderFrame(const Canvas2D* canvas, uint64_t frame) {
    // Cameras in depth order; the first clears the whole surface so nothing stale shows through.
    cameras_ = Camera::allCameras();
    // With no camera nothing else clears, so the canvas would land on the previous contents.
    if (cameras_.empty()) {
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cameras_)
        RenderCamera(*c, frame);
    // Runs after all cameras, because a renderer culled by one may have been marked as seen by
    // another in the same frame.
    Renderer::UpdateVisibility(frame);
    if (canvas) DrawCanvas(*canvas);
}

void GlRenderer::RenderCamera(const Camera& camera, uint64_t frame) {
    // One list serves all cameras in turn and is overwritten by the next, which is why Draw adds
    // its counters to the frame's right away.
    list_.Build(camera, frame);
    Draw(camera, list_);
}

// Sets the uniforms and fixed state for one material. The program `p` must already be in use,
// since glUniform calls act on the current program.
void GlRenderer::ApplyMaterial(Program& p, const Material& m) {
    const MaterialProperty* tex = m.Find("_MainTex");
    // Chosen before TextureHandle, whose upload binds to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureHandle(tex ? tex->texture.get() : nullptr));
    glUniform1i(p.uMainTex, 0);
    // Without a texture property the UVs pass through unchanged: scale 1, offset 0.
    const Vector2 st = tex ? tex->scale : Vector2(1.0f), off = tex ? tex->offset : Vector2(0.0f);
    glUniform4f(p.uMainTexST, st.x, st.y, off.x, off.y);
    const Color c = m.color();
    glUniform4f(p.uColor, c.x, c.y, c.z, c.w);
    if (p.uTintColor >= 0) {
        // Effects also fade through "_MainColor"; both multiply.
        Color t = m.HasProperty("_TintColor") ? m.GetColor("_TintColor") : Colors::white;
        if (m.HasProperty("_MainColor")) t *= m.GetColor("_MainColor");
        glUniform4f(p.uTintColor, t.x, t.y, t.z, t.w);
    }
    if (p.uTintValue >= 0) glUniform1f(p.uTintValue, m.GetFloat("_TintValue"));
    if (p.uFade >= 0) glUniform2f(p.uFade, m.GetFloat("_FadeNear"), m.GetFloat("_FadeFar"));
    const bool blend = m.transparent();
    if (blend) {
        glEnable(GL_BLEND);
        // The additive shader has already multiplied colour by alpha, so both factors are ONE.
        // Other transparent materials blend by source alpha, with separate alpha factors so that
        // drawing over an opaque target keeps its alpha at 1.
        if (m.shader() == Shaders::Additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // Sky neither tests nor writes depth, so it never hides what is drawn after it.
    const bool sky = m.shader() == Shaders::Sky;
    if (sky)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    // Blended surfaces still test against opaque depth but do not write their own, so one does not
    // cut out another behind it.
    glDepthMask(blend || sky ? GL_FALSE : GL_TRUE);
    if (m.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(m.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

void GlRenderer::Draw(const Camera& camera, const DrawList& list) {
    const int sw = width_, sh = height_;
    // The camera's rectangle is a fraction of the surface: x 0.5 and width 0.5 on 1280 pixels give
    // a viewport from 640, 640 wide. Sizes are kept to at least one pixel.
    const int vx = static_cast<int>(camera.rect.x * static_cast<float>(sw));
    const int vy = static_cast<int>(camera.rect.y * static_cast<float>(sh));
    const int vw = std::max(1, static_cast<int>(camera.rect.width * static_cast<float>(sw)));
    const int vh = std::max(1, static_cast<int>(camera.rect.height * static_cast<float>(sh)));
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport, so without the scissor one camera's clear would wipe the
    // others' areas.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    GLbitfield clear = 0;
    if (camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox) {
        const Color& bg = camera.backgroundColor;
        glClearColor(bg.x, bg.y, bg.z, bg.w);
        clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    } else if (camera.clearFlags == CameraClearFlags::Depth) {
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    // glClear respects the depth mask, and a transparent or sky material may have left it off.
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CW); // our front faces run clockwise on screen
    glDepthFunc(GL_LEQUAL);

    // All model matrices of the pass go up in one buffer; each draw points into it.
    const auto& mats = list.instanceMatrices();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = mats.size() * sizeof(Matrix4);
    if (bytes > instanceCapacity_) {
        // At least doubles, so slow growth does not reallocate each time: at 64 bytes per matrix,
        // going from 100 to 101 raises the capacity from 6400 to 12800 bytes.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mats.data());

    const Matrix4 view = camera.worldToCameraMatrix();
    const Matrix4 proj = camera.projectionMatrix();
    const Vector4 distort = Shader::GetGlobalVector("_Distort");
    // Used when the scene has no main light: white, from above and at a slant.
    Vector3 lightDir = glm::normalize(Vector3(0.3f, -1.0f, 0.5f));
    Color lightColor = Colors::white;
    if (Light* l = Light::main()) {
        lightDir = glm::normalize(l->direction());
        lightColor = l->color * l->intensity;
    }
    // The last program and material set, so that runs of batches sharing them skip the state
    // calls. The list's sorting makes such runs longer.
    Program* current = nullptr;
    const Material* bound = nullptr;
    for (const DrawBatch& b : list.batches()) {
        auto it = programs_.find(b.material->shader());
        // A material with an unknown shader name is drawn with the Lit program.
        Program* p = it != programs_.end() ? it->second.get() : programs_[Shaders::Lit].get();
        if (p != current) {
            current = p;
            // Uniform values belong to a program, so the material has to be applied again after a
            // switch even if it is the same one.
            bound = nullptr;
            glUseProgram(p->id);
            glUniformMatrix4fv(p->uView, 1, GL_FALSE, &view[0][0]);
            glUniformMatrix4fv(p->uProj, 1, GL_FALSE, &proj[0][0]);
            glUniform4f(p->uDistort, distort.x, distort.y, distort.z, distort.w);
            // This one location stands for the whole lighting group: the modes that use the light
            // direction also use the ambient and fog values.
            if (p->uLightDir >= 0) {
                glUniform3f(p->uLightDir, lightDir.x, lightDir.y, lightDir.z);
                glUniform4f(p->uLightColor, lightColor.x, lightColor.y, lightColor.z, 1.0f);
                const Color& a = RenderSettings::ambientLight;
                glUniform4f(p->uAmbient, a.x, a.y, a.z, 1.0f);
                const Color& f = RenderSettings::fogColor;
                glUniform4f(p->uFogColor, f.x, f.y, f.z, 1.0f);
                glUniform3f(p->uFog, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
                            RenderSettings::fog ? 1.0f : 0.0f);
            }
        }
        if (b.material != bound) {
            bound = b.material;
            ApplyMaterial(*p, *b.material);
        }
        // May upload and thereby change the bound vertex array and array buffer, so both are bound
        // after it.
        GpuMesh* g = Upload(*b.mesh);
        // Null means the mesh has neither arrays nor a current GPU copy; the batch is skipped and
        // the pass goes on.
        if (!g) continue;
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // ES 3.0 has no base-instance draw, so the attribute pointers move instead. A batch with
        // first = 3 starts at byte 192, and its columns lie 16 bytes apart.
        const size_t base = static_cast<size_t>(b.first) * sizeof(Matrix4);
        for (int k = 0; k < 4; ++k)
            glVertexAttribPointer(static_cast<GLuint>(4 + k), 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                                  reinterpret_cast<void*>(base + static_cast<size_t>(k) * sizeof(Vector4)));
        const SubMesh sm = b.mesh->GetSubMesh(b.subMesh);
        const size_t indexSize = g->shortIndices ? 2 : 4;
        // The start is counted in indices but GL wants bytes: index 300 is byte 600 with short
        // indices and 1200 with long ones.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount),
                                g->shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(sm.indexStart) * indexSize),
                                static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    stats_ += list.stats();
}

// ---- The 2D canvas ----

void GlRenderer::DrawCanvas(const Canvas2D& canvas) {
    // Nothing to draw, so the GL state stays untouched.
    if (canvas.batches().empty()) return;
    // Resets what the cameras left behind: the canvas covers the whole surface, and its batches
    // rely on drawing order rather than depth.
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_->id);
    glUniform2f(uiProgram_->uScreen, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(uiProgram_->uMainTex, 0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const size_t vb = canvas.vertices().size() * sizeof(Canvas2D::Vertex);
    // Grows like the instance buffer and is then filled from the start, so it settles at a
    // capacity that fits the largest canvas so far.
    if (vb > uiVboCapacity_) {
        uiVboCapacity_ = std::max(vb, uiVboCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), canvas.vertices().data());
    using V = Canvas2D::Vertex;
    // Locations 0 to 2 have other meanings here than in the world shaders; binding uiVao_ first
    // keeps this layout apart from the meshes'.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, color)));
    // Has to follow the bind of uiVao_, which stores the index buffer that the draws below read
    // from.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    const size_t ib = canvas.indices().size() * sizeof(uint32_t);
    if (ib > uiIboCapacity_) {
        uiIboCapacity_ = std::max(ib, uiIboCapacity_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIboCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), canvas.indices().data());
    glActiveTexture(GL_TEXTURE0);
    for (const auto& b : canvas.batches()) {
        if (b.clipped) {
            // Canvas and scissor both count pixels from the bottom left, so no flip is needed. The
            // origin is truncated and the size rounded: x 10.7 with width 20.6 becomes 10 and 21.
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<int>(b.clip.x), static_cast<int>(b.clip.y),
                      static_cast<int>(b.clip.width + 0.5f), static_cast<int>(b.clip.height + 0.5f));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Also uploads the texture if it is new or changed, for example a font atlas on its first
        // use.
        glBindTexture(GL_TEXTURE_2D, TextureHandle(b.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
        // Added to the camera totals, so the frame's counters include the UI.
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(b.indexCount / 3);
    }
    // A scissor left on by the last batch would restrict a later full-surface clear, and a depth
    // mask left off would block clearing depth.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// ---- Read-back ----

void GlRenderer::Finish() {
    // Blocks until the GPU has completed the commands issued so far.
    glFinish();
}

// Returns the current framebuffer as RGBA, top row first, at the size given to the last
// BeginFrame.
Image GlRenderer::ReadPixels() const {
    Image img(width_, height_);
    if (img.empty()) return img;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read straight into the image and flip it in place: a second full-frame buffer would land on
    // top of the PNG encoder's at the very end of a screenshot run.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    const size_t row = static_cast<size_t>(width_) * 4;
    // GL delivers the bottom row first, so rows swap in pairs from the outside in. With height 5,
    // rows 0 and 4 swap, then 1 and 3, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* top = &img.pixels[static_cast<size_t>(y) * row];
        uint8_t* bottom = &img.pixels[static_cast<size_t>(height_ - 1 - y) * row];
        std::swap_ranges(top, top + row, bottom);
    }
    return img;
}

} // namespace engine
