// Reflection registration of the ui layer's script- and template-visible types.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ComponentFactory.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"


namespace Engine {

namespace {

/// The identity of a script function, so that RemoveListener finds what AddListener added.
const void* KeyOf(const Value& fn) {
    // The address of the function object is the key, so two functions with the same body still
    // count as different listeners. Nil has no function object to point at, so it maps to the null
    // key, and all nils share that key.
    return fn.IsNil() ? nullptr : static_cast<const void*>(fn.AsFunction().get());
}

// Registers one event type under a given name. E is the C++ event class, and adapt turns a script
// function into a callable with the argument list that E invokes its listeners with, so the four
// methods are written once for every signature.
template <class E, class Adapt>
void RegisterEvent(Registry& r, const std::string& name, Adapt adapt) {
    // The C++ name and the script path are both built from the same name: "UiEventFloat" gives
    // Engine::UiEventFloat and Host.Engine.UI.UiEventFloat.
    auto t = r.Add<E>("Engine::" + name, TypeKind::HostClass);
    t.ScriptPath("Host.Engine.UI." + name);
    // The type of t depends on E, so the template keyword is required for the compiler to parse
    // the angle brackets as a template argument list.
    t.template Constructor<>();
    // The event stores the adapted closure, not the script function, and closures cannot be
    // compared with each other. The key is therefore passed along on adding, and RemoveListener
    // below works from the key alone. Both must go on using KeyOf, or removal would stop matching.
    t.Method("AddListener", [adapt](E& e, const Value& fn) { e.AddListener(adapt(fn), KeyOf(fn)); }, {"call"})
        .Method("RemoveListener", [](E& e, const Value& fn) { e.RemoveListenerByKey(KeyOf(fn)); }, {"call"})
        .Method("RemoveAllListeners", &E::RemoveAllListeners)
        .Method("GetListenerCount", &E::GetListenerCount);
}

// Each UiEvent instantiation is a separate C++ class and needs its own registration. The adapters
// differ only in how they hand the argument to the script call. Each returned closure captures fn
// by value, because the fn parameter is gone once the adapter has returned.
void RegisterEvents(Registry& r) {
    RegisterEvent<UiEvent<>>(r, "UiEvent", [](const Value& fn) { return [fn] { fn.Call(); }; });
    RegisterEvent<UiEvent<float>>(r, "UiEventFloat", [](const Value& fn) { return [fn](float v) { fn.Call(v); }; });
    RegisterEvent<UiEvent<bool>>(r, "UiEventBool", [](const Value& fn) { return [fn](bool v) { fn.Call(v); }; });
    // A vector is boxed before the call, while the float, bool and string adapters hand their
    // argument straight to Call.
    RegisterEvent<UiEvent<Vector2>>(r, "UiEventVector2",
                                    [](const Value& fn) { return [fn](Vector2 v) { fn.Call(Value::Box(v)); }; });
    // The string arrives by value, so the listener owns its own copy and can move it into the call
    // without touching what other listeners receive.
    RegisterEvent<UiEvent<std::string>>(r, "UiEventString",
                                        [](const Value& fn) { return [fn](std::string v) { fn.Call(std::move(v)); }; });
    // Trigger events share one signature whatever their kind, so the adapter looks at the dynamic
    // type of the data. A pointer event reaches the script as one boxed PointerEventData argument;
    // for other event data the function is called with no argument at all, so a script listener on
    // such an entry must not expect one.
    RegisterEvent<TriggerEvent>(r, "TriggerEvent", [](const Value& fn) {
        return [fn](BaseEventData& d) {
            if (const auto* p = dynamic_cast<const PointerEventData*>(&d)) fn.Call(Value::Box(*p));
            else fn.Call();
        };
    });
}

// Registers the value types that pointer handlers receive. InputButton and RaycastResult come
// before PointerEventData, whose button and raycast fields use them.
void RegisterEventData(Registry& r) {
    r.Add<InputButton>("Engine::InputButton", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.InputButton")
        .EnumValue("Left", InputButton::Left)
        .EnumValue("Right", InputButton::Right)
        .EnumValue("Middle", InputButton::Middle);
    // isValid has a getter and no setter, so it can be read but not assigned; the other members
    // are bound as plain fields.
    r.Add<RaycastResult>("Engine::RaycastResult", TypeKind::Struct)
        .ScriptPath("Host.Engine.UI.RaycastResult")
        .Field("sceneObject", &RaycastResult::sceneObject)
        .Field("worldPosition", &RaycastResult::worldPosition)
        .Field("screenPosition", &RaycastResult::screenPosition)
        .Field("sortingOrder", &RaycastResult::sortingOrder)
        .Field("depth", &RaycastResult::depth)
        .Property("isValid", &RaycastResult::isValid);
    // The fields are bound by member pointer, so assigning one from a script runs no
    // PointerEventData code. As the event adapter passes this struct boxed, PointerEventData is
    // the type a script listener on a trigger entry sees for pointer events.
    r.Add<PointerEventData>("Engine::PointerEventData", TypeKind::Struct)
        .ScriptPath("Host.Engine.UI.PointerEventData")
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("pointerPressRaycast", &PointerEventData::pointerPressRaycast)
        .Field("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast)
        .Field("pointerPress", &PointerEventData::pointerPress)
        .Field("rawPointerPress", &PointerEventData::rawPointerPress)
        .Field("pointerDrag", &PointerEventData::pointerDrag)
        .Field("pointerEnter", &PointerEventData::pointerEnter)
        .Field("dragging", &PointerEventData::dragging)
        .Field("eligibleForClick", &PointerEventData::eligibleForClick)
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("button", &PointerEventData::button)
        .Field("used", &PointerEventData::used)
        .Method("IsPointerMoving", &PointerEventData::IsPointerMoving);
}

// Registers the canvas side of the UI: the canvas, the components that scale and group it, the
// rectangle helpers and the raycaster. Enums are added before the class whose members use them.
void RegisterCanvasTypes(Registry& r) {
    r.Add<RenderMode>("Engine::RenderMode", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.RenderMode")
        .EnumValue("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .EnumValue("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .EnumValue("WorldSpace", RenderMode::WorldSpace);
    // renderMode is written directly, while sortingOrder and overrideSorting go through their
    // setters, so whatever those setters do also happens on script writes. The last three have
    // getters only and are read-only to scripts.
    r.Add<Canvas>("Engine::Canvas", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Canvas")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<Canvas>())
        .Field("renderMode", &Canvas::renderMode)
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas)
        .Property("scaleFactor", &Canvas::scaleFactor);
    // A nested type keeps its nesting in both names, with "::" in the C++ name and a dot in the
    // script path. Here that keeps ScaleMode under CanvasScaler.
    r.Add<CanvasScaler::ScaleMode>("Engine::CanvasScaler::ScaleMode", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.CanvasScaler.ScaleMode")
        .EnumValue("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize)
        .EnumValue("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize)
        .EnumValue("ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize);
    r.Add<CanvasScaler::ScreenMatchMode>("Engine::CanvasScaler::ScreenMatchMode", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.CanvasScaler.ScreenMatchMode")
        .EnumValue("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight)
        .EnumValue("Expand", CanvasScaler::ScreenMatchMode::Expand)
        .EnumValue("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
    // This scaleFactor is a writable field, unlike the one on Canvas, which is read-only. A script
    // that wants to change the scale has to set it here.
    r.Add<CanvasScaler>("Engine::CanvasScaler", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.CanvasScaler")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<CanvasScaler>())
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    // All four members are plain fields: a script write changes the stored value and calls nothing
    // on the group.
    r.Add<CanvasGroup>("Engine::CanvasGroup", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.CanvasGroup")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<CanvasGroup>())
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // A static type has neither a constructor nor a factory here. Both methods take the rectangle
    // as a pointer because a script can pass nothing for it, whereas the C++ functions behind them
    // need a reference.
    r.Add<RectTransformUtility>("Engine::RectTransformUtility", TypeKind::Static)
        .ScriptPath("Host.Engine.UI.RectTransformUtility")
        .StaticMethod("ScreenPointToLocalPointInRectangle",
                      [](RectTransform* rect, const Vector2& screenPoint) -> std::optional<Vector2> {
                          // The C++ function reports success as a bool and writes the point to an
                          // out parameter. The wrapper folds both into one optional, so the script
                          // gets either a point or no value.
                          Vector2 local;
                          // The null test has to stay on the left: the || stops there, so a null
                          // rect is never dereferenced. A null rect and a failed conversion give
                          // the same empty result.
                          if (rect == nullptr ||
                              !RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPoint, local))
                              return std::nullopt;
                          return local;
                      },
                      {"rect", "screenPoint"})
        .StaticMethod("RectangleContainsScreenPoint",
                      [](RectTransform* rect, const Vector2& screenPoint) {
                          // A missing rectangle contains no point, so null yields false, and the
                          // && keeps it from being dereferenced.
                          return rect != nullptr && RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPoint);
                      },
                      {"rect", "screenPoint"});
    // No members of its own are registered; the entry gives the component a script path, a base
    // and a factory.
    r.Add<GraphicRaycaster>("Engine::GraphicRaycaster", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.GraphicRaycaster")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<GraphicRaycaster>());
}

// Registers the drawable components. Graphic comes first, since Image, RawImage and Text name it
// as their base, and RichTextLabel in turn follows Text.
void RegisterGraphics(Registry& r) {
    // Graphic is given no factory, unlike the concrete graphics below. The colour getter is a
    // lambda whose deduced return type is a plain Color, so a script holds a copy: changing the
    // copy's alpha does nothing to the graphic until the colour is assigned back, which runs
    // SetColor.
    r.Add<Graphic>("Engine::Graphic", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Graphic")
        .Base<Behaviour>()
        .Property("color", [](const Graphic& g) { return g.color(); }, [](Graphic& g, const Color& c) { g.SetColor(c); })
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
        .Property("material", &Graphic::material, &Graphic::SetMaterial)
        .Property("rectTransform", &Graphic::rectTransform)
        .Property("canvas", &Graphic::canvas);
    r.Add<Image::Type>("Engine::Image::Type", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.Image.Type")
        .EnumValue("Simple", Image::Type::Simple)
        .EnumValue("Sliced", Image::Type::Sliced)
        .EnumValue("Tiled", Image::Type::Tiled)
        .EnumValue("Filled", Image::Type::Filled);
    // Only the method is an enum; the matching fillOrigin on Image is registered as a separate
    // field.
    r.Add<Image::FillMethod>("Engine::Image::FillMethod", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.Image.FillMethod")
        .EnumValue("Horizontal", Image::FillMethod::Horizontal)
        .EnumValue("Vertical", Image::FillMethod::Vertical)
        .EnumValue("Radial90", Image::FillMethod::Radial90)
        .EnumValue("Radial180", Image::FillMethod::Radial180)
        .EnumValue("Radial360", Image::FillMethod::Radial360);
    // "type" and "imageType" bind the same member, so a write through one name is seen through the
    // other. Sprite and fillAmount go through setters, while type, fillMethod, fillOrigin and
    // preserveAspect are written directly.
    r.Add<Image>("Engine::Image", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Image")
        .Base<Graphic>()
        .Factory(ComponentFactoryFor<Image>())
        .Property("sprite", &Image::sprite, &Image::SetSprite)
        .Field("type", &Image::type)
        .Field("imageType", &Image::type)  // "type" names the component in a template entry
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("preserveAspect", &Image::preserveAspect)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Method("SetNativeSize", &Image::SetNativeSize);
    // The texture is assigned through SetTexture, but uvRect is a plain field and can be changed
    // without any call on the image.
    r.Add<RawImage>("Engine::RawImage", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.RawImage")
        .Base<Graphic>()
        .Factory(ComponentFactoryFor<RawImage>())
        .Property("texture", &RawImage::texture, &RawImage::SetTexture)
        .Field("uvRect", &RawImage::uvRect)
        .Method("SetNativeSize", &RawImage::SetNativeSize);
    r.Add<HorizontalWrapMode>("Engine::HorizontalWrapMode", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.HorizontalWrapMode")
        .EnumValue("Wrap", HorizontalWrapMode::Wrap)
        .EnumValue("Overflow", HorizontalWrapMode::Overflow);
    // Overflow exists in both wrap enums, but they are distinct types, so the horizontal and the
    // vertical value are not interchangeable in C++.
    r.Add<VerticalWrapMode>("Engine::VerticalWrapMode", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.VerticalWrapMode")
        .EnumValue("Truncate", VerticalWrapMode::Truncate)
        .EnumValue("Overflow", VerticalWrapMode::Overflow);
    // The text getter returns a std::string by value and the setter goes through SetText. The
    // layout options are plain fields, and the two preferred sizes are getters only, so a script
    // can measure the text but not force its size here.
    r.Add<Text>("Engine::Text", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Text")
        .Base<Graphic>()
        .Factory(ComponentFactoryFor<Text>())
        .Property("text", [](const Text& t) { return t.text(); }, [](Text& t, const std::string& s) { t.SetText(s); })
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText)
        .Property("preferredWidth", &Text::preferredWidth)
        .Property("preferredHeight", &Text::preferredHeight)
        .Method("GetLinkAt", &Text::GetLinkAt, {"screenPoint"})
        .Method("GetLinkText", &Text::GetLinkText, {"id"});
    // Adds no members; what scripts can use on it is registered on its bases. It still needs an
    // entry of its own so that the factory creates a RichTextLabel rather than a Text.
    r.Add<RichTextLabel>("Engine::RichTextLabel", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.RichTextLabel")
        .Base<Text>()
        .Factory(ComponentFactoryFor<RichTextLabel>());
}

// Registers the scrolling and text entry components. Scrollbar and InputField derive from
// Selectable, so this runs after RegisterControls, and Scrollbar comes before ScrollRect, which
// has two properties of that type.
void RegisterScrollAndInput(Registry& r) {
    r.Add<Scrollbar::Direction>("Engine::Scrollbar::Direction", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.Scrollbar.Direction")
        .EnumValue("LeftToRight", Scrollbar::Direction::LeftToRight)
        .EnumValue("RightToLeft", Scrollbar::Direction::RightToLeft)
        .EnumValue("BottomToTop", Scrollbar::Direction::BottomToTop)
        .EnumValue("TopToBottom", Scrollbar::Direction::TopToBottom);
    // Assigning value runs SetValue; SetValueWithoutNotify is a separate method because a property
    // can have only one setter. onValueChanged has no setter, so scripts add listeners to the
    // existing event but cannot replace it. Direction is a plain field here, whereas on Slider it
    // goes through a setter.
    r.Add<Scrollbar>("Engine::Scrollbar", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Scrollbar")
        .Base<Selectable>()
        .Factory(ComponentFactoryFor<Scrollbar>())
        .Property("value", &Scrollbar::value, &Scrollbar::SetValue)
        .Property("size", &Scrollbar::size, &Scrollbar::SetSize)
        .Field("numberOfSteps", &Scrollbar::numberOfSteps)
        .Field("direction", &Scrollbar::direction)
        .Property("handleRect", &Scrollbar::handleRect, &Scrollbar::SetHandleRect)
        .Property("onValueChanged", &Scrollbar::onValueChangedShared)
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify, {"value"});
    r.Add<ScrollRect::MovementType>("Engine::ScrollRect::MovementType", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.ScrollRect.MovementType")
        .EnumValue("Unrestricted", ScrollRect::MovementType::Unrestricted)
        .EnumValue("Elastic", ScrollRect::MovementType::Elastic)
        .EnumValue("Clamped", ScrollRect::MovementType::Clamped);
    // ScrollRect derives from Behaviour, not from Selectable, so it has no interactable property.
    // References to other objects and the normalized positions go through setters, while the
    // movement settings are plain fields read and written in place.
    r.Add<ScrollRect>("Engine::ScrollRect", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.ScrollRect")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<ScrollRect>())
        .Property("content", &ScrollRect::content, &ScrollRect::SetContent)
        .Property("viewport", &ScrollRect::viewport, &ScrollRect::SetViewport)
        .Property("horizontalScrollbar", &ScrollRect::horizontalScrollbar, &ScrollRect::SetHorizontalScrollbar)
        .Property("verticalScrollbar", &ScrollRect::verticalScrollbar, &ScrollRect::SetVerticalScrollbar)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition)
        .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::SetVerticalNormalizedPosition)
        .Property("onValueChanged", &ScrollRect::onValueChangedShared)
        .Method("StopMovement", &ScrollRect::StopMovement);
    r.Add<InputField::ContentType>("Engine::InputField::ContentType", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.InputField.ContentType")
        .EnumValue("Standard", InputField::ContentType::Standard)
        .EnumValue("Autocorrected", InputField::ContentType::Autocorrected)
        .EnumValue("IntegerNumber", InputField::ContentType::IntegerNumber)
        .EnumValue("DecimalNumber", InputField::ContentType::DecimalNumber)
        .EnumValue("Alphanumeric", InputField::ContentType::Alphanumeric)
        .EnumValue("Name", InputField::ContentType::Name)
        .EnumValue("EmailAddress", InputField::ContentType::EmailAddress)
        .EnumValue("Password", InputField::ContentType::Password)
        .EnumValue("Pin", InputField::ContentType::Pin)
        .EnumValue("Custom", InputField::ContentType::Custom);
    // The text getter hands out a copy, and writing text runs SetText. contentType and readOnly
    // are plain fields, so changing them calls no InputField method at that moment. isFocused is
    // read-only; a script can end editing through DeactivateInputField.
    r.Add<InputField>("Engine::InputField", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.InputField")
        .Base<Selectable>()
        .Factory(ComponentFactoryFor<InputField>())
        .Property("text", [](const InputField& f) { return f.text(); },
                  [](InputField& f, const std::string& s) { f.SetText(s); })
        .Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("readOnly", &InputField::readOnly)
        .Property("textComponent", &InputField::textComponent, &InputField::SetTextComponent)
        .Property("placeholder", &InputField::placeholder, &InputField::SetPlaceholder)
        .Property("isFocused", &InputField::isFocused)
        .Property("onValueChanged", &InputField::onValueChangedShared)
        .Property("onEndEdit", &InputField::onEndEditShared)
        .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify, {"value"})
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

// Registers the clickable controls and the event trigger. Selectable comes first because Button,
// Toggle and Slider here, and Scrollbar and InputField in the next step, use it as their base.
void RegisterControls(Registry& r) {
    // Registered without a factory. The interactable property and the IsInteractable method are
    // bound to two different C++ functions, so keep both and do not assume that they return the
    // same answer.
    r.Add<Selectable>("Engine::Selectable", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Selectable")
        .Base<Behaviour>()
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic)
        .Method("IsInteractable", &Selectable::IsInteractable);
    r.Add<Button>("Engine::Button", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Button")
        .Base<Selectable>()
        .Factory(ComponentFactoryFor<Button>())
        .Property("onClick", &Button::onClickShared);
    // Comes before Toggle, whose group property refers to it.
    r.Add<ToggleGroup>("Engine::ToggleGroup", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.ToggleGroup")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<ToggleGroup>())
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
    // Assigning isOn runs SetIsOn, and the method below offers the WithoutNotify variant. The
    // group and graphic setters let the Toggle react when either reference changes.
    r.Add<Toggle>("Engine::Toggle", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Toggle")
        .Base<Selectable>()
        .Factory(ComponentFactoryFor<Toggle>())
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Property("group", &Toggle::group, &Toggle::SetGroup)
        .Property("graphic", &Toggle::graphic, &Toggle::SetGraphic)
        .Property("onValueChanged", &Toggle::onValueChangedShared)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify, {"value"});
    // Has the same four names as the Scrollbar direction but is a separate C++ type, so each needs
    // its own registration and script path.
    r.Add<Slider::Direction>("Engine::Slider::Direction", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.Slider.Direction")
        .EnumValue("LeftToRight", Slider::Direction::LeftToRight)
        .EnumValue("RightToLeft", Slider::Direction::RightToLeft)
        .EnumValue("BottomToTop", Slider::Direction::BottomToTop)
        .EnumValue("TopToBottom", Slider::Direction::TopToBottom);
    // Every writable member goes through a setter, direction included, so no script write bypasses
    // the Slider's own code. Value and normalizedValue are two separate getter and setter pairs.
    r.Add<Slider>("Engine::Slider", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Slider")
        .Base<Selectable>()
        .Factory(ComponentFactoryFor<Slider>())
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValue)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
        .Property("direction", &Slider::direction, &Slider::SetDirection)
        .Property("fillRect", &Slider::fillRect, &Slider::SetFillRect)
        .Property("handleRect", &Slider::handleRect, &Slider::SetHandleRect)
        .Property("onValueChanged", &Slider::onValueChangedShared)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify, {"value"});
    // The kind chosen here does not change the listener's signature: all entries use a
    // TriggerEvent callback, and the adapter in RegisterEvents decides from the data whether an
    // argument is passed.
    r.Add<EventTriggerType>("Engine::EventTriggerType", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.EventTriggerType")
        .EnumValue("PointerEnter", EventTriggerType::PointerEnter)
        .EnumValue("PointerExit", EventTriggerType::PointerExit)
        .EnumValue("PointerDown", EventTriggerType::PointerDown)
        .EnumValue("PointerUp", EventTriggerType::PointerUp)
        .EnumValue("PointerClick", EventTriggerType::PointerClick)
        .EnumValue("Drag", EventTriggerType::Drag)
        .EnumValue("Drop", EventTriggerType::Drop)
        .EnumValue("Scroll", EventTriggerType::Scroll)
        .EnumValue("UpdateSelected", EventTriggerType::UpdateSelected)
        .EnumValue("Select", EventTriggerType::Select)
        .EnumValue("Deselect", EventTriggerType::Deselect)
        .EnumValue("Move", EventTriggerType::Move)
        .EnumValue("InitializePotentialDrag", EventTriggerType::InitializePotentialDrag)
        .EnumValue("BeginDrag", EventTriggerType::BeginDrag)
        .EnumValue("EndDrag", EventTriggerType::EndDrag)
        .EnumValue("Submit", EventTriggerType::Submit)
        .EnumValue("Cancel", EventTriggerType::Cancel);
    // Has a default constructor, so a script can build an entry itself, set eventID and callback,
    // and use it with the triggers field.
    r.Add<EventTrigger::Entry>("Engine::EventTrigger::Entry", TypeKind::Struct)
        .ScriptPath("Host.Engine.UI.EventTrigger.Entry")
        .Constructor<>()
        .Field("eventID", &EventTrigger::Entry::eventID)
        .Field("callback", &EventTrigger::Entry::callback);
    r.Add<EventTrigger>("Engine::EventTrigger", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.EventTrigger")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<EventTrigger>())
        .Field("triggers", &EventTrigger::triggers)
        .Method("AddEntry",
                [](EventTrigger& t, EventTriggerType kind) {
                    // AddEntry's result is not used; the callback is read from the last element
                    // instead. This relies on the new entry being appended at the end of triggers.
                    // If AddEntry inserted elsewhere, the script would receive another entry's
                    // callback and add its listeners to the wrong kind.
                    t.AddEntry(kind);
                    return t.triggers.back().callback;
                },
                {"eventID"});
}

}  // namespace

// The order puts types before the ones that refer to them: events first, since the controls expose
// them as onClick or onValueChanged, then graphics before the controls that target them, and
// controls before the scroll and input types derived from Selectable. Keep new types in line with
// this.
void RegisterUiTypes(Registry& r) {
    RegisterEvents(r);
    RegisterEventData(r);
    RegisterCanvasTypes(r);
    RegisterGraphics(r);
    RegisterControls(r);
    RegisterScrollAndInput(r);
    RegisterLayoutTypes(r);
}

}  // namespace Engine
