#pragma once
// The loading screen's own text table: the downloaded content, and with it the game's
// text tables, is not there yet when the screen first shows. Entries are authored in the
// loading-screen template.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace Orvane {

/// One text of the table: contentList holds one text per language, index 0 for language 1.
struct StartLauangeConfig {
    std::string key;
    std::vector<std::string> contentList;
};

class StartLanguage : public Engine::Behaviour {
public:
    std::vector<StartLauangeConfig> config;

    /// The text of `key` in language `number` (1-based): the first entry, in order, whose
    /// key equals `key` exactly and whose list holds at least `number` texts (an entry with
    /// too few is passed over). None when nothing matches or `number` is below 1.
    std::optional<std::string> GetContent(const std::string& key, int number) const;
};

}  // namespace Orvane
