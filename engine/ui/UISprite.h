#pragma once
// Images: a named sprite of the style's atlas (icons), or a whole texture.

#include "engine/render/Texture.h"
#include "engine/ui/UIWidget.h"

#include <string>

namespace engine {

class UISprite : public UIWidget {
public:
    std::string sprite; ///< name in UIStyle::atlas(); missing names are logged once
    /// Keep the sprite's aspect ratio inside the rectangle.
    bool preserveAspect = true;
    void Draw(const UIDrawContext& ctx) override;
    const char* TypeName() const override { return "UISprite"; }
};

class UITexture : public UIWidget {
public:
    TexturePtr texture; ///< null draws the colour
    void Draw(const UIDrawContext& ctx) override;
    const char* TypeName() const override { return "UITexture"; }
};

} // namespace engine
