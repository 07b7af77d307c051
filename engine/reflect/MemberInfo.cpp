/*
 * Turns reflected member writes and method calls into calls on stored function objects, and
 * reports failures as ReflectionError with readable text. Setters refuse read-only members first,
 * then run the stored setter. Method calls go from MethodInfo::Call, through Resolve when there
 * isn't exactly one overload, to MethodOverload::Invoke. An ArgumentConversionError raised by a
 * stored setter or invoker is caught here and rethrown with the member or signature it concerns.
 */
#include "engine/reflect/MemberInfo.h"

#include "engine/core/Errors.h"
#include "engine/reflect/Convert.h"
#include "engine/reflect/Registry.h"

namespace Engine {

namespace {
// A null declaring type gives "?", so an error message can still be built.
std::string OwnerName(const TypeInfo* type) { return type ? type->DisplayName() : std::string("?"); }
}  // namespace

void InstanceMemberInfo::SetDirect(const Value& self, ArgumentSource& in) const {
    if (readOnly || !setter) throw ReflectionError(name + " of " + OwnerName(declaringType) + " is read-only");
    // Without a direct setter, argument 0 is fetched as a Value and takes the ordinary Set path,
    // which adds the same error prefix.
    if (!directSetter) {
        Set(self, in.Get(0));
        return;
    }
    try {
        directSetter(self, in);
    } catch (const detail::ArgumentConversionError& e) {
        throw ReflectionError("cannot set " + name + " of " + OwnerName(declaringType) + ": " + e.detail());
    }
}

void InstanceMemberInfo::Set(const Value& self, const Value& value) const {
    if (readOnly || !setter) throw ReflectionError(name + " of " + OwnerName(declaringType) + " is read-only");
    try {
        setter(self, value);
    } catch (const detail::ArgumentConversionError& e) {
        throw ReflectionError("cannot set " + name + " of " + OwnerName(declaringType) + ": " + e.detail());
    }
}

void StaticMemberInfo::Set(const Value& value) const {
    if (readOnly || !setter) throw ReflectionError(name + " of " + OwnerName(declaringType) + " is read-only");
    try {
        setter(value);
    } catch (const detail::ArgumentConversionError& e) {
        throw ReflectionError("cannot set " + name + " of " + OwnerName(declaringType) + ": " + e.detail());
    }
}

Value MethodOverload::Invoke(const Value& self, std::span<const Value> args) const {
    // Only the upper bound is checked here; a shorter argument list goes on to the invoker.
    if (args.size() > params.size())
        throw ReflectionError(Signature() + ": " + std::to_string(args.size()) + " arguments given, at most " +
                              std::to_string(params.size()) + " taken");
    try {
        return invoker(self, args);
    } catch (const detail::ArgumentConversionError& e) {
        // The index counts from zero, so index 1 reads "argument 2"; the name follows only if
        // paramNames reaches that far.
        std::string where = "argument " + std::to_string(e.index() + 1);
        if (e.index() < paramNames.size()) where += " (" + paramNames[e.index()] + ")";
        throw ReflectionError(Signature() + ": " + where + ": " + e.detail());
    }
}

std::string MethodOverload::ParamList(const Registry& registry) const {
    std::string text = "(";
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i) text += ", ";
        text += params[i].ToString(registry);
        // paramNames may be shorter than params or hold empty entries; those parameters show their
        // type alone.
        if (i < paramNames.size() && !paramNames[i].empty()) text += " " + paramNames[i];
    }
    return text + ")";
}

std::string MethodOverload::Signature(const Registry& registry) const {
    return name + ParamList(registry) + " -> " + result.ToString(registry);
}

std::string MethodOverload::Signature() const { return Signature(Registry::Instance()); }

const MethodOverload* MethodInfo::Resolve(std::span<const Value> args) const {
    const MethodOverload* best = nullptr;
    int bestScore = MatchScore::None;
    for (const MethodOverload& o : overloads) {
        const int score = o.Match(args);
        // The strict comparison keeps the earliest overload on a tie: scores a, b, b with b above
        // a pick the second. An overload scoring None is never picked, so the result is null when
        // nothing matches.
        if (score > bestScore) {
            best = &o;
            bestScore = score;
        }
    }
    return best;
}

Value MethodInfo::Call(const Value& self, std::span<const Value> args) const {
    // A single overload converts directly, so its error names the argument that failed.
    if (overloads.size() == 1) return overloads.front().Invoke(self, args);
    // Reached with zero or several overloads; a null result falls through to the error listing
    // argument types and candidates.
    if (const MethodOverload* o = Resolve(args)) return o->Invoke(self, args);
    std::string given;
    for (std::size_t i = 0; i < args.size(); ++i) given += (i ? ", " : "") + args[i].TypeName();
    std::string text = "no overload of " + OwnerName(declaringType) + "." + name + " takes (" + given + "); candidates:";
    if (overloads.empty()) text += " none";
    for (const MethodOverload& o : overloads) text += "\n  " + o.Signature();
    throw ReflectionError(text);
}

}  // namespace Engine
