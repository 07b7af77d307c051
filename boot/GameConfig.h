#pragma once
// A start-up holder for the scripts: which server network the build talks to. The host
// reads none of it.
#include <cstdint>

#include "foundation/Singleton.h"

namespace Orvane {

enum class GameIpType : std::int32_t {
    NeiWang1 = 1,
    NeiWang2 = 2,
    WaiWang = 3,
};

class GameConfig : public Singleton<GameConfig> {
public:
    GameConfig() = default;

    GameIpType ipType = GameIpType::NeiWang1;

    GameIpType GetIpType() const noexcept { return ipType; }
    void Dispose() override {}
};

}  // namespace Orvane
