/*
 * Draws a named atlas sprite or a plain texture in the widget's rectangle, with the context's
 * alpha multiplied into its colour. UISprite looks its name up on every draw, so a changed name
 * takes effect at once; UITexture stretches over the whole rectangle.
 */
#include "engine/ui/UISprite.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/UIStyle.h"

namespace engine {

void UISprite::Draw(const UIDrawContext& ctx) {
    const SpriteAtlasPtr& atlas = UIStyle::atlas();
    if (!atlas || sprite.empty()) return;
    Color c = color;
    c.w *= ctx.alpha;
    const Sprite* s = atlas->Find(sprite);
    if (!s) {
        ctx.canvas->DrawSprite(*atlas, sprite, ctx.rect, c); // logs the missing name once
        return;
    }
    Rect r = ctx.rect;
    // The size checks also protect the divisions that follow.
    if (preserveAspect && s->size.x > 0.0f && s->size.y > 0.0f && r.width > 0.0f && r.height > 0.0f) {
        const float want = s->size.x / s->size.y;
        // Fits the sprite inside and centres it: 200 x 100 in a 100 x 100 rectangle has want = 2,
        // so the width stays, the height becomes 50 and y moves by 25.
        if (r.width / r.height > want) {
            const float w = r.height * want;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / want;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    ctx.canvas->DrawSprite(*atlas, *s, r, c);
}

void UITexture::Draw(const UIDrawContext& ctx) {
    Color c = color;
    c.w *= ctx.alpha;
    ctx.canvas->DrawQuad(ctx.rect, texture, c);
}

namespace {
const bool kUISpriteRegistered = [] {
    auto d = ComponentRegistry::Declare<UISprite>("UISprite");
    DeclareWidgetFields<UISprite>(d)
        .Field("sprite", &UISprite::sprite)
        .Field("preserveAspect", &UISprite::preserveAspect);
    auto t = ComponentRegistry::Declare<UITexture>("UITexture");
    DeclareWidgetFields<UITexture>(t);
    return true;
}();
} // namespace

} // namespace engine
