#pragma once
// A start-up holder the scripts may reach; the host shows its update tips on the loading
// screen instead, so ShowUpdateTips does nothing.
#include <cstdint>
#include <string>

#include "foundation/Singleton.h"

namespace Orvane {

class UpdateUIMgr : public Singleton<UpdateUIMgr> {
public:
    UpdateUIMgr() = default;

    void ShowUpdateTips(const std::string& newVersion, std::int32_t size);
    void Dispose() override {}
};

}  // namespace Orvane
