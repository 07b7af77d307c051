#pragma once
// Texts that follow the player's language: an object shown only for one language, and a
// label whose text comes from the scripts' localisation function.
//
// The language number is the integer "languageid" of the local preferences store (the
// start-up texts and the web-host bridge write it too).
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class Text;
}

enum class Language { English = 1, Portuguese = 2, Other = 3 };

/// On start: activates its object when showOnLaungeId equals the stored "languageid" (or
/// languageId when none is stored), deactivates it otherwise.
class ShowByLanguage : public Engine::Behaviour {
public:
    static constexpr const char* kPreferenceKey = "languageid";

    int languageId = 2;
    Language showOnLaungeId = Language::Portuguese;

protected:
    void Start() override;
};

/// A label localised by key: when enabled (and on Localize) its text becomes
/// OnGetLocalizeText(key). An empty key, no function or a none result leave it unchanged.
class TxtCode : public Engine::Behaviour {
public:
    /// Shared by every label; set once by the scripts.
    static inline std::function<std::optional<std::string>(std::string)> OnGetLocalizeText;

    std::string key;
    Engine::Ref<Engine::Text> label;

    void Localize();

protected:
    void OnEnable() override;
};
