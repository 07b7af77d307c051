/*
 * Describes the screen classes to the reflection registry, so that scripts can reach their fields,
 * properties and methods by name. RegisterScreenAdapterTypes is the way in and runs one helper per
 * group of classes; each helper chains its entries onto the builder that AddBehaviourType returns.
 * Many values are offered twice, as a raw field that is only stored and as a property or method
 * that also updates the screen, and the difference matters when adding or changing an entry. The
 * strings are the published names, so renaming a C++ member should leave its string alone.
 */
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "screen/AutoSetAnchorPosForIphonex.h"
#include "screen/FullScreenHelper.h"
#include "screen/SafeArea.h"
#include "screen/SafeAreaRect.h"
#include "screen/ScreenAdapter.h"
#include "screen/ScreenBlack.h"
#include "screen/ScreenRegistration.h"
#include "screen/ScreenResolutionRatio.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeKind;

// A class-wide member of the adapter's state as a static property scripts read and write.
template <class M>
auto StateGetter(M ScreenAdapter::State::*member) {
    // Captures only which member is meant and looks the state up on each call, so registering does
    // not need the state and a read goes to the current runtime's one. The value is returned as a
    // copy: changing a fetched MaskArea or safeUI list leaves the adapter's own untouched.
    return [member] { return ScreenAdapter::state().*member; };
}
template <class M>
auto StateSetter(M ScreenAdapter::State::*member) {
    // Stores the value and does nothing else. A new MaskArea, for example, reaches the bars only
    // at the next TryUpdateMaskRect or RefreshExistUI.
    return [member](const M& value) { ScreenAdapter::state().*member = value; };
}

void RegisterScreenAdapter(Registry& r) {
    using A = ScreenAdapter;
    using S = ScreenAdapter::State;
    // ClipUnsafeAreaByGame and m_clipUnsafe share one flag, but only the first updates the bars;
    // if the raw one has already stored the value, setting the property to the same value returns
    // early. Likewise, writing currentIsLand directly makes a later SetOrientation of that kind
    // return without turning the screen. The instance and lastTick entries use lambdas to hand out
    // a plain pointer instead of the stored Ref.
    Engine::AddBehaviourType<A>(r, "Orvane", "ScreenAdapter")
        .Field("top", &A::top)
        .Field("bottom", &A::bottom)
        .Field("left", &A::left)
        .Field("right", &A::right)
        .StaticProperty("instance", [] { return A::instance(); })
        .StaticProperty("MaskArea", StateGetter(&S::MaskArea), StateSetter(&S::MaskArea))
        .StaticProperty("ShowArea", StateGetter(&S::ShowArea), StateSetter(&S::ShowArea))
        // The registry and its last panel change only through attaching and detaching.
        .StaticProperty("safeUI", StateGetter(&S::safeUI))
        .StaticProperty("lastTick", [] { return A::state().lastTick.Get(); })
        .StaticProperty("lastMaskRect", StateGetter(&S::lastMaskRect), StateSetter(&S::lastMaskRect))
        .StaticProperty("lastIsLand", StateGetter(&S::lastIsLand), StateSetter(&S::lastIsLand))
        .StaticProperty("currentIsLand", StateGetter(&S::currentIsLand), StateSetter(&S::currentIsLand))
        .StaticProperty("m_InitMax", StateGetter(&S::m_InitMax), StateSetter(&S::m_InitMax))
        .StaticProperty("m_InitMin", StateGetter(&S::m_InitMin), StateSetter(&S::m_InitMin))
        .StaticProperty("m_clipUnsafe", StateGetter(&S::m_clipUnsafe), StateSetter(&S::m_clipUnsafe))
        .StaticProperty("SafeWidth", &A::SafeWidth)
        .StaticProperty("SafeHeight", &A::SafeHeight)
        .StaticProperty("ClipUnsafeAreaByGame", &A::ClipUnsafeAreaByGame, &A::SetClipUnsafeAreaByGame)
        .StaticMethod("Init", &A::Init)
        .StaticMethod("CaculateLandScapeMaskArea", &A::CaculateLandScapeMaskArea)
        .StaticMethod("SetOrientation", &A::SetOrientation, {"orientation"})
        .StaticMethod("IsLandscape", &A::IsLandscape)
        .StaticMethod("GetLimitRange", &A::GetLimitRange, {"wrate", "hrate"})
        .StaticMethod("GetSafeLimitRange", &A::GetSafeLimitRange, {"wrate", "hrate"})
        .StaticMethod("AttachNeedMaskUI", &A::AttachNeedMaskUI, {"safe"})
        .StaticMethod("DetachNeedMaskUI", &A::DetachNeedMaskUI, {"safe"})
        .StaticMethod("RefreshExistUI", &A::RefreshExistUI)
        .StaticMethod("TryUpdateMaskRect", &A::TryUpdateMaskRect)
        .StaticMethod("UpdateMask", &A::UpdateMask, {"rect"})
        .StaticMethod("UpdateLandscapeMask", &A::UpdateLandscapeMask, {"r"})
        .StaticMethod("UpdatePortraitMask", &A::UpdatePortraitMask, {"r"})
        .StaticMethod("LogInfo", &A::LogInfo, {"info"});
}

void RegisterSafeAreaRect(Registry& r) {
    using P = SafeAreaRect;
    // The rate fields take effect at the next ApplySafeArea, while the OperatorMaxRate and
    // OperatorMinRate properties apply at once. The order field is read when panels attach, so
    // changing it does not move a panel that is already registered until it is disabled and
    // enabled again.
    Engine::AddBehaviourType<P>(r, "Orvane", "SafeAreaRect")
        .Field("_rect", &P::_rect)
        .Field("order", &P::order)
        .Field("scaler", &P::scaler)
        .Field("m_clipUnsafe", &P::m_clipUnsafe)
        .Field("m_operatorMaxRate", &P::m_operatorMaxRate)
        .Field("m_opeartorMinRate", &P::m_opeartorMinRate)
        .Property("rectTransform", &P::rectTransform)
        .Property("OperatorMaxRate", &P::OperatorMaxRate, &P::SetOperatorMaxRate)
        .Property("OperatorMinRate", &P::OperatorMinRate, &P::SetOperatorMinRate)
        .Property("ClipUnSafeArea", &P::ClipUnSafeArea, &P::SetClipUnSafeArea)
        .Method("ApplySafeArea", &P::ApplySafeArea);
}

void RegisterSafeAreaFamily(Registry& r) {
    // Plain fields are enough here, because CheckLogic runs on every physics step and picks up
    // changed limits by itself.
    Engine::AddBehaviourType<SafeArea>(r, "Orvane", "SafeArea")
        .Field("rect", &SafeArea::rect)
        .Field("island", &SafeArea::island)
        .Field("Max_Screen_Width", &SafeArea::Max_Screen_Width)
        .Field("Max_Screen_Hight", &SafeArea::Max_Screen_Hight)
        .Field("Min_Screen_Width", &SafeArea::Min_Screen_Width)
        .Field("Min_Screen_Hight", &SafeArea::Min_Screen_Hight)
        .Method("SetLand", &SafeArea::SetLand, {"island"})
        .Method("CheckLogic", &SafeArea::CheckLogic);

    // Startup and DestroySelf are not declared by ScreenBlack but inherited from its MonoSingleton
    // base.
    Engine::AddBehaviourType<ScreenBlack>(r, "Orvane", "ScreenBlack")
        .StaticProperty("Instance", [] { return ScreenBlack::Instance(); })
        .Method("Startup", &ScreenBlack::Startup)
        .Method("DestroySelf", &ScreenBlack::DestroySelf)
        .Field("left", &ScreenBlack::left)
        .Field("right", &ScreenBlack::right)
        .Field("top", &ScreenBlack::top)
        .Field("bottom", &ScreenBlack::bottom)
        .Method("SetRectInfo", &ScreenBlack::SetRectInfo, {"safeArea", "island"});

    using R = ScreenResolutionRatio;
    // The standard and test sizes are inputs that take effect at the next HengPing or ShuPing.
    // Those calls overwrite height and width, so values written to these two last only until then.
    Engine::AddBehaviourType<R>(r, "Orvane", "ScreenResolutionRatio")
        .StaticProperty("Instance", [] { return R::Instance(); })
        .Method("Startup", &R::Startup)
        .Method("DestroySelf", &R::DestroySelf)
        .Field("testHight", &R::testHight)
        .Field("testWidth", &R::testWidth)
        .Field("height", &R::height)
        .Field("width", &R::width)
        .Field("standardHight", &R::standardHight)
        .Field("standardWidth", &R::standardWidth)
        .Field("canvasScalers", &R::canvasScalers)
        .Field("safeAreas", &R::safeAreas)
        .Field("InitStateHengping", &R::InitStateHengping)
        .Method("HengPing", &R::HengPing)
        .Method("ShuPing", &R::ShuPing)
        .Method("OpenAutoRoation", &R::OpenAutoRoation)
        .Method("CloseAutoRoation", &R::CloseAutoRoation)
        .Method("ChangeScreen", &R::ChangeScreen);
}

void RegisterScreenHelpers(Registry& r) {
    Engine::AddBehaviourType<AutoSetAnchorPosForIphonex>(r, "Orvane", "AutoSetAnchorPosForIphonex")
        .Field("mCanvas", &AutoSetAnchorPosForIphonex::mCanvas);
    Engine::AddBehaviourType<FullScreenHelper>(r, "Orvane", "FullScreenHelper")
        .Field("isActiveInUpdate", &FullScreenHelper::isActiveInUpdate)
        .Field("rt", &FullScreenHelper::rt)
        .Method("SetToFullScreen", &FullScreenHelper::SetToFullScreen);
}

}  // namespace

// The helpers above have internal linkage, so a new one takes effect only when it is called from
// here.
void RegisterScreenAdapterTypes(Registry& r) {
    RegisterScreenAdapter(r);
    RegisterSafeAreaRect(r);
    RegisterSafeAreaFamily(r);
    RegisterScreenHelpers(r);
}

}  // namespace Orvane
