// Reflection registration of the text layer's script- and template-visible types: the
// label enumerations (the UI layer registers the label components) and the log viewer.
#include <string>

#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/text/LogViewer.h"
#include "engine/text/TextRenderer.h"

namespace Engine {

// Ties each type to a registry name and a script path, then chains its members onto the entry that
// Add returns. The strings are what lookups by name see, so renaming a C++ member need not change
// them.
void RegisterTextTypes(Registry& r) {
    // Names are paired with enumerators one by one, so a new enumerator needs its own line here.
    // The enum's declared order matters elsewhere: the renderer derives row and column from the
    // numeric value.
    r.Add<TextAnchor>("Engine::TextAnchor", TypeKind::Enum)
        .ScriptPath("Host.Engine.TextAnchor")
        .EnumValue("UpperLeft", TextAnchor::UpperLeft)
        .EnumValue("UpperCenter", TextAnchor::UpperCenter)
        .EnumValue("UpperRight", TextAnchor::UpperRight)
        .EnumValue("MiddleLeft", TextAnchor::MiddleLeft)
        .EnumValue("MiddleCenter", TextAnchor::MiddleCenter)
        .EnumValue("MiddleRight", TextAnchor::MiddleRight)
        .EnumValue("LowerLeft", TextAnchor::LowerLeft)
        .EnumValue("LowerCenter", TextAnchor::LowerCenter)
        .EnumValue("LowerRight", TextAnchor::LowerRight);
    r.Add<FontStyle>("Engine::FontStyle", TypeKind::Enum)
        .ScriptPath("Host.Engine.FontStyle")
        .EnumValue("Normal", FontStyle::Normal)
        .EnumValue("Bold", FontStyle::Bold)
        .EnumValue("Italic", FontStyle::Italic)
        .EnumValue("BoldAndItalic", FontStyle::BoldAndItalic);
    // Writes to maxLines go through SetMaxLines, while fontSize is bound directly to the member
    // with no setter in between.
    r.Add<LogViewer>("Engine::LogViewer", TypeKind::Class)
        .ScriptPath("Host.Engine.LogViewer")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<LogViewer>())
        .Property("maxLines", &LogViewer::maxLines, &LogViewer::SetMaxLines)
        .Field("fontSize", &LogViewer::fontSize)
        .Method("Clear", &LogViewer::Clear)
        .StaticField("objectName", [] { return std::string(LogViewer::kObjectName); });
}

}  // namespace Engine
