#pragma once
// The UI text label: a string laid out in its RectTransform by engine/text's renderer.
// With supportRichText the colour, size, bold/italic and link tags apply; GetLinkAt
// tells which link lies under a screen point. RichTextLabel is the same label with rich
// text on by default (the label templates use for text with markup and links).
#include <string>

#include "engine/text/TextRenderer.h"
#include "engine/ui/Graphic.h"

namespace Engine {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    Text();

    const std::string& text() const noexcept { return text_; }
    virtual void SetText(std::string value) { text_ = std::move(value); }

    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool supportRichText = true;

    /// The renderer's settings for this label at `pixelsPerUnit` screen pixels per UI unit.
    TextSettings Settings(float pixelsPerUnit = 1.0f) const;
    /// The unwrapped extent of the text in UI units.
    float preferredWidth() const;
    float preferredHeight() const;

    /// The id of the link under `screenPoint` (pixels, origin bottom-left), or "" when
    /// there is none (also when the point lies outside the label).
    std::string GetLinkAt(const Vector2& screenPoint) const;
    /// The visible text of the link `id` (the markup stripped), or "".
    std::string GetLinkText(const std::string& id) const;

protected:
    void EmitQuads(DrawList& list, const UiDrawContext& context) override;

private:
    std::string text_;
    // The last bitmap drawn and what it was made from: an unchanged label draws it again
    // without asking the renderer's cache, which a screen full of labels can outgrow (it
    // would then drop and rasterise them all again every frame). It also keeps the pixels
    // alive until the frame is drawn.
    TextImage lastImage_;
    TextSettings lastSettings_;
    std::uint64_t lastGeneration_ = 0;
};

class RichTextLabel : public Text {
public:
    RichTextLabel() { supportRichText = true; }
};

}  // namespace Engine
