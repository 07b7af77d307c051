#pragma once
// The four records that name a slot symbol's sub-elements in its template: a lookup name
// and the element it stands for.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvane {

struct SymbolIconTemplate {
    std::string iconName;
    Engine::Ref<Engine::Image> icon;
};

struct SymbolGameObjectTemplate {
    std::string gameObjectName;
    Engine::Ref<Engine::SceneObject> _gameoObject;
};

struct SymbolTxtTemplate {
    std::string txtName;
    Engine::Ref<Engine::RichTextLabel> txt;
};

struct SymbolTextOldTemplate {
    std::string textOldName;
    Engine::Ref<Engine::Text> textOld;
};

}  // namespace Orvane
