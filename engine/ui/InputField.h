#pragma once
// A text entry control. There is no on-screen keyboard here: text arrives through SetText
// (scripts, tests, a platform keyboard). The text is cut to characterLimit code points
// (0: no limit); the text component shows it and the placeholder shows while it is empty.
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Text;

class InputField : public Selectable {
public:
    enum class ContentType { Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3,
                             Alphanumeric = 4, Name = 5, EmailAddress = 6, Password = 7, Pin = 8, Custom = 9 };
    using StringEvent = UiEvent<std::string>;

    InputField() = default;

    const std::string& text() const noexcept { return text_; }
    /// Sets the text (cut to the limit) and runs onValueChanged when it changed.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    int characterLimit() const noexcept { return characterLimit_; }
    void SetCharacterLimit(int value);
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;

    Text* textComponent() const noexcept { return textComponent_.Get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const noexcept { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* g);

    /// Ends editing: runs onEndEdit with the text.
    void DeactivateInputField();
    bool isFocused() const noexcept { return false; }

    StringEvent& onValueChanged() noexcept { return *onValueChanged_; }
    const std::shared_ptr<StringEvent>& onValueChangedShared() const noexcept { return onValueChanged_; }
    StringEvent& onEndEdit() noexcept { return *onEndEdit_; }
    const std::shared_ptr<StringEvent>& onEndEditShared() const noexcept { return onEndEdit_; }

private:
    void Set(const std::string& value, bool notify);
    void UpdateLabel();

    std::string text_;
    int characterLimit_ = 0;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    std::shared_ptr<StringEvent> onValueChanged_ = std::make_shared<StringEvent>();
    std::shared_ptr<StringEvent> onEndEdit_ = std::make_shared<StringEvent>();
};

}  // namespace Engine
