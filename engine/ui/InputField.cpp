/*
 * Routes every text change through Set, which applies the limit, stores the text, refreshes the
 * label and placeholder, and only then tells listeners. Listeners therefore see the control
 * already up to date.
 */
#include "engine/ui/InputField.h"

#include "engine/text/Utf8.h"
#include "engine/ui/Text.h"

namespace Engine {

void InputField::Set(const std::string& value, bool notify) {
    std::string next = value;
    if (characterLimit_ > 0) {
        // The limit counts code points, so the cut is made on decoded text and cannot split a
        // multi-byte character.
        std::u32string points = DecodeUtf8(value);
        if (points.size() > static_cast<std::size_t>(characterLimit_)) {
            points.resize(static_cast<std::size_t>(characterLimit_));
            next = EncodeUtf8(points);
        }
    }
    const bool changed = next != text_;
    text_ = std::move(next);
    UpdateLabel();
    if (changed && notify) onValueChanged_->Invoke(text_);
}

void InputField::SetText(const std::string& value) {
    Set(value, true);
}
void InputField::SetTextWithoutNotify(const std::string& value) {
    Set(value, false);
}
void InputField::SetCharacterLimit(int value) {
    characterLimit_ = value < 0 ? 0 : value;
    // Applies the new limit to the present text: "hello" with limit 3 becomes "hel" and listeners
    // run.
    Set(text_, true);
}
void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    UpdateLabel();
}
void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    onEndEdit_->Invoke(text_);
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent_.Get()) {
        // One star per code point, not per byte.
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            t->SetText(std::string(DecodeUtf8(text_).size(), '*'));
        else
            t->SetText(text_);
    }
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

}  // namespace Engine
