/*
 * Takes a scene-loaded subscription in Init and gives it back in OnDestroy, using a zero token for
 * "none held".
 */
#include "foundation/CustomDataStructHelper.h"

#include "engine/core/Runtime.h"

namespace CustomDataStruct {

void CustomDataStructHelper::Init() {
    token_ = Engine::Runtime::Current().scenes().SubscribeSceneLoaded([](Engine::Scene&, Engine::LoadSceneMode) {});
}

void CustomDataStructHelper::OnDestroy() {
    if (token_ == 0) return;
    // Without a current runtime, only the token is cleared.
    if (Engine::Runtime* runtime = Engine::Runtime::TryCurrent()) runtime->scenes().UnsubscribeSceneLoaded(token_);
    token_ = 0;
}

}  // namespace CustomDataStruct
