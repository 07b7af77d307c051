/*
 * Describes the UI helper components to the reflection registry so that scripts can use them by
 * name. RegisterUiHelperTypes passes one registry through a function per group, and each function
 * enters its types with their fields, methods and argument names; the functions keep no state of
 * their own. Entries point straight at members except where a lambda adapts a static call or an
 * operation that lives outside the view class. The strings are the names scripts see, so changing
 * one breaks the scripts that use it even though the C++ still compiles.
 */
#include "engine/anim/LoopGridView.h"
#include "engine/anim/LoopListView2.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "screen/ABaseLoopView.h"
#include "screen/BtnLongPress.h"
#include "screen/DisplayHelpers.h"
#include "screen/FPS.h"
#include "screen/LanguageTexts.h"
#include "screen/PointerRelays.h"
#include "screen/ScreenRegistration.h"
#include "screen/TextLinkProcess.h"
#include "screen/UIRectUtility.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeKind;

// Instance is a lambda, so the singleton is looked up when the property is read and not while
// registering. Startup and DestroySelf are not declared by UIRectUtility itself but come from its
// MonoSingleton base.
void RegisterRectUtility(Registry& r) {
    Engine::AddBehaviourType<UIRectUtility>(r, "", "UIRectUtility")
        .StaticProperty("Instance", [] { return UIRectUtility::Instance(); })
        .Method("Startup", &UIRectUtility::Startup)
        .Method("DestroySelf", &UIRectUtility::DestroySelf)
        .Method("ToLocalPoint", &UIRectUtility::ToLocalPoint, {"one", "two"})
        .Method("ToLocalPointByPos", &UIRectUtility::ToLocalPointByPos, {"one", "position"})
        .Method("JudgeOverlap", &UIRectUtility::JudgeOverlap, {"rt1", "rt2"});
}

// Each string here repeats its member's spelling exactly, as in OnPointClickWordlPosition.
// Renaming a member alone leaves the script name as it was, so the two have to be considered
// together.
void RegisterPointerRelays(Registry& r) {
    Engine::AddBehaviourType<UIDragHandler>(r, "", "UIDragHandler")
        .Field("OnPointerDownAction", &UIDragHandler::OnPointerDownAction)
        .Field("OnPointerClickAction", &UIDragHandler::OnPointerClickAction)
        .Field("OnPointerUpAction", &UIDragHandler::OnPointerUpAction)
        .Field("OnBeginDragAction", &UIDragHandler::OnBeginDragAction)
        .Field("OnDragAction", &UIDragHandler::OnDragAction)
        .Field("OnEndDragAction", &UIDragHandler::OnEndDragAction)
        .Field("instanceId", &UIDragHandler::instanceId)
        .Method("GetID", &UIDragHandler::GetID)
        .Method("Add", [](const UIDragHandler&, const Engine::Vector3& a, const Engine::Vector3& b) {
            // Add is called without an object, so the lambda takes the component as an unnamed
            // first parameter and does not pass it on. This gives the static function the shape of
            // an instance method taking a and b; Sub below is adapted the same way.
            return UIDragHandler::Add(a, b);
        }, {"a", "b"})
        .Method("Sub", [](const UIDragHandler&, const Engine::Vector3& a, const Engine::Vector3& b) {
            return UIDragHandler::Sub(a, b);
        }, {"a", "b"});
    Engine::AddBehaviourType<UIDragComponent>(r, "", "UIDragComponent").Field("rectTransform", &UIDragComponent::rectTransform);
    Engine::AddBehaviourType<BtnLongPress>(r, "", "BtnLongPress")
        .Field("pressDurationTime", &BtnLongPress::pressDurationTime)
        .Field("onPress", &BtnLongPress::onPress)
        .Field("onClick", &BtnLongPress::onClick)
        .Field("onClickUp", &BtnLongPress::onClickUp)
        .Field("btn", &BtnLongPress::btn)
        .Field("isDown", &BtnLongPress::isDown)
        .Field("isPress", &BtnLongPress::isPress)
        .Field("downTime", &BtnLongPress::downTime)
        .Field("timer", &BtnLongPress::timer);
    Engine::AddBehaviourType<ButtonClickPoint>(r, "", "ButtonClickPoint")
        .Field("OnPointClick", &ButtonClickPoint::OnPointClick)
        .Field("OnPointClickWordlPosition", &ButtonClickPoint::OnPointClickWordlPosition);
    Engine::AddBehaviourType<EventTriggerUtil>(r, "", "EventTriggerUtil")
        .Field("eventTrigger", &EventTriggerUtil::eventTrigger)
        .Field("onEvent", &EventTriggerUtil::onEvent);
}

// Only members meant for scripts are listed. Engine callbacks such as TextLinkProcess::Awake stay
// out; that one is protected and could not be named here anyway.
void RegisterDisplayHelpers(Registry& r) {
    Engine::AddBehaviourType<ToggleUtil>(r, "", "ToggleUtil")
        .Field("toggle", &ToggleUtil::toggle)
        .Field("isOnShow", &ToggleUtil::isOnShow)
        .Field("isOnHide", &ToggleUtil::isOnHide)
        .Method("OnToggleValueChange", &ToggleUtil::OnToggleValueChange, {"ison"});
    Engine::AddBehaviourType<UIList>(r, "", "UIList")
        .Field("list", &UIList::list)
        .Method("GetLength", &UIList::GetLength)
        .Method("GetItem", &UIList::GetItem, {"index"})
        .Method("Add", &UIList::Add, {"target"})
        .Method("RemoveAt", &UIList::RemoveAt, {"index"});
    Engine::AddBehaviourType<ItemHeap>(r, "", "ItemHeap")
        .Field("xDistance", &ItemHeap::xDistance)
        .Field("yDistance", &ItemHeap::yDistance)
        .Method("RefreshItem", &ItemHeap::RefreshItem)
        .Method("ClearChild", &ItemHeap::ClearChild);
    Engine::AddBehaviourType<ChangeImageColor>(r, "", "ChangeImageColor")
        .Field("images", &ChangeImageColor::images)
        .Field("target", &ChangeImageColor::target)
        .Method("ChangeColor", &ChangeImageColor::ChangeColor)
        .Method("Reset", &ChangeImageColor::Reset);
    // Timing matters for these fields. Awake overwrites ttp, and it is the one place that reads
    // uiCamPath, so a path set later does not change cam. clickCallBack is read at each click and
    // may be set or replaced at any time; while it is empty, clicks on links do nothing.
    Engine::AddBehaviourType<TextLinkProcess>(r, "", "TextLinkProcess")
        .Field("ttp", &TextLinkProcess::ttp)
        .Field("clickCallBack", &TextLinkProcess::clickCallBack)
        .Field("uiCamPath", &TextLinkProcess::uiCamPath)
        .Field("cam", &TextLinkProcess::cam);
}

void RegisterLanguageTexts(Registry& r) {
    // The enumerators are listed by hand, so a new Language value has no script name until a line
    // is added here. An enum is not a component, hence Add with an explicit path under the Host
    // table instead of AddBehaviourType.
    r.Add<Language>("Language", TypeKind::Enum)
        .ScriptPath("Host.Language")
        .EnumValue("English", Language::English)
        .EnumValue("Portuguese", Language::Portuguese)
        .EnumValue("Other", Language::Other);
    Engine::AddBehaviourType<ShowByLanguage>(r, "", "ShowByLanguage")
        .Field("languageId", &ShowByLanguage::languageId)
        .Field("showOnLaungeId", &ShowByLanguage::showOnLaungeId);
    // OnGetLocalizeText is a static field: one value is shared by all TxtCode components, whereas
    // key and label belong to the single object.
    Engine::AddBehaviourType<TxtCode>(r, "", "TxtCode")
        .StaticField("OnGetLocalizeText", &TxtCode::OnGetLocalizeText)
        .Field("key", &TxtCode::key)
        .Field("label", &TxtCode::label)
        .Method("Localize", &TxtCode::Localize);
}

// The views' script types offer the pacing's operations, as their common base would.
template <class View>
void ForwardPacing(Registry& r) {
    // Extend adds methods to the view's type without giving it a name or path. Each lambda asks
    // ABaseLoopView::Of for the view's pacing at the time of the call, so no pacing pointer is
    // kept here that could go stale.
    r.Extend<View>()
        .Method("ResetDisplayInterval", [](View& v) { ABaseLoopView::Of(v).ResetDisplayInterval(); })
        .Method("GetLastDisplayIndex", [](View& v) { return ABaseLoopView::Of(v).GetLastDisplayIndex(); })
        .Method("CalculateSize", [](View& v, int count) { ABaseLoopView::Of(v).CalculateSize(count); }, {"count"});
}

// The pacing component offers its full set of operations under its own type. The views get only
// three of them through ForwardPacing; UpdateDisplayInterval and CheckIndexCanShow have to be
// called on the ABaseLoopView itself.
void RegisterLoopViewPacing(Registry& r) {
    Engine::AddBehaviourType<ABaseLoopView>(r, "", "ABaseLoopView")
        .Field("enableIntervalDisplay", &ABaseLoopView::enableIntervalDisplay)
        .Field("displayCurve", &ABaseLoopView::displayCurve)
        .Field("displayOnePerTime", &ABaseLoopView::displayOnePerTime)
        .Field("lastShowTime", &ABaseLoopView::lastShowTime)
        .Field("displayIdx", &ABaseLoopView::displayIdx)
        .Field("intervalTime", &ABaseLoopView::intervalTime)
        .Field("ControlSelfSize", &ABaseLoopView::ControlSelfSize)
        .Field("padding", &ABaseLoopView::padding)
        .Field("childSize", &ABaseLoopView::childSize)
        .Method("ResetDisplayInterval", &ABaseLoopView::ResetDisplayInterval)
        .Method("UpdateDisplayInterval", &ABaseLoopView::UpdateDisplayInterval)
        .Method("CheckIndexCanShow", &ABaseLoopView::CheckIndexCanShow, {"idx"})
        .Method("GetLastDisplayIndex", &ABaseLoopView::GetLastDisplayIndex)
        .Method("CalculateSize", &ABaseLoopView::CalculateSize, {"count"});
    ForwardPacing<Engine::LoopListView2>(r);
    ForwardPacing<Engine::LoopGridView>(r);
}

void RegisterFps(Registry& r) {
    // LabelStyle is a plain struct, so it needs the registered empty constructor for scripts to
    // make one themselves.
    r.Add<LabelStyle>("LabelStyle", TypeKind::Struct)
        .ScriptPath("Host.LabelStyle")
        .Constructor<>()
        .Field("textColor", &LabelStyle::textColor)
        .Field("fontSize", &LabelStyle::fontSize);
    Engine::AddBehaviourType<FPS>(r, "", "FPS")
        .Field("f_UpdateInterval", &FPS::f_UpdateInterval)
        .Field("f_LastInterval", &FPS::f_LastInterval)
        .Field("i_Frames", &FPS::i_Frames)
        .Field("f_Fps", &FPS::f_Fps)
        .Field("style", &FPS::style);
}

}  // namespace

// There is no guard against repeated calls at this level: RegisterScreenTypes checks BeginModule
// before calling, and a direct second call would run every registration again.
void RegisterUiHelperTypes(Registry& r) {
    RegisterRectUtility(r);
    RegisterPointerRelays(r);
    RegisterDisplayHelpers(r);
    RegisterLanguageTexts(r);
    RegisterLoopViewPacing(r);
    RegisterFps(r);
}

}  // namespace Orvane
