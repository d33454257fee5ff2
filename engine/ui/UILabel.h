#pragma once
// Text: the string of a language key (Strings::Get, so a missing key is logged once and shown as
// the key itself) or a text set by code (numbers, names). Colour tags ("[ff0000]...[-]") colour
// parts of it. The text shrinks to fit its rectangle instead of spilling out, and over the 3D view
// it carries a shadow so it reads on every environment.

#include "engine/render/TextLayout.h"
#include "engine/ui/UIWidget.h"

#include <string>
#include <vector>

namespace engine {

struct UITextParams {
    float size = 28.0f; ///< points
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool wrap = false;
    bool shrinkToFit = true;
    bool shadow = true;
    float outline = 0.0f; ///< points
    Color outlineColor = Colors::black;
    Color color = Colors::white;
};

/// Draws tagged text in `box` (pixels) and returns the union of its glyph quads; `drawnSize`
/// receives the pixel size after shrinking. Shared by labels and button captions.
Rect DrawUIText(Canvas2D& canvas, std::string_view text, const Rect& box, const UITextParams& p, float alpha,
                float pixelsPerPoint, float* drawnSize = nullptr);

class UILabel : public UIWidget {
public:
    std::string key;        ///< language key; the shown text unless SetText was called
    float textSize = 28.0f; ///< points
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool wrap = false;
    bool shrinkToFit = true;
    bool shadow = true;
    float outline = 0.0f; ///< points
    Color outlineColor = Colors::black;
    /// Substituted for "{0}", "{1}", ... in the shown text.
    std::vector<std::string> args;

    /// Shows `text` as it is (already localised or a number); an empty text goes back to the key.
    void SetText(std::string text) { text_ = std::move(text); }
    void SetKey(std::string k) {
        key = std::move(k);
        text_.clear();
    }
    /// The text as shown, tags included.
    std::string shownText() const;
    /// Union of the glyph quads of the last draw, in pixels (empty when nothing was drawn).
    const Rect& drawnBounds() const { return drawnBounds_; }
    /// Text size used at the last draw after shrinking, in pixels.
    float drawnSize() const { return drawnSize_; }

    void Draw(const UIDrawContext& ctx) override;
    const char* TypeName() const override { return "UILabel"; }

private:
    std::string text_;
    Rect drawnBounds_{};
    float drawnSize_ = 0.0f;
};

} // namespace engine
