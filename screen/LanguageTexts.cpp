/*
 * Applies the player's language in two ways: by switching a whole object on or off at start, and
 * by filling a label through a lookup function shared by all labels.
 */
#include "screen/LanguageTexts.h"

#include <exception>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"

void ShowByLanguage::Start() {
    if (Engine::PlayerPrefs::HasKey(kPreferenceKey)) languageId = Engine::PlayerPrefs::GetInt(kPreferenceKey, languageId);
    sceneObject()->SetActive(static_cast<int>(showOnLaungeId) == languageId);
}

void TxtCode::OnEnable() {
    // A label assigned beforehand wins over the one on this object.
    if (!label) label = sceneObject()->GetComponent<Engine::Text>();
    Localize();
}

void TxtCode::Localize() {
    if (key.empty() || !OnGetLocalizeText) return;
    const std::optional<std::string> text = OnGetLocalizeText(key);
    if (!text) return;
    // A missing label or a failing SetText ends as a log line here; an exception from
    // OnGetLocalizeText, called before the try, reaches the caller.
    try {
        Engine::Text* target = label.Get();
        if (target == nullptr) throw Engine::InvalidOperationError("TxtCode on '" + sceneObject()->name() + "': no label");
        target->SetText(*text);
    } catch (const std::exception& e) {
        Engine::Log::Info(std::string("123") + e.what());
    }
}
