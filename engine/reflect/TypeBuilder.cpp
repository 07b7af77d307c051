/*
 * Validates the parts of a type description and stores them in its TypeInfo entry. The builder
 * templates turn C++ members into type-erased records and pass them here, where names are checked,
 * duplicates refused and the declaring type filled in. Instance members and static members form
 * two separate name spaces, with enum values counted among the static ones. Methods are the
 * exception to uniqueness: a repeated name adds an overload to the existing method.
 */
#include "engine/reflect/TypeBuilder.h"

#include <algorithm>

namespace Engine::detail {

namespace {

template <class Member>
bool Has(const std::vector<Member>& members, const std::string& name) {
    return std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
}

void CheckName(const std::string& name) {
    if (name.empty()) throw ArgumentError("a reflected member needs a name");
}

[[noreturn]] void ThrowDuplicate(const TypeInfo& type, const std::string& name) {
    throw ReflectionError(type.name() + " already has a member named " + name);
}

}  // namespace

void TypeEditor::CheckKind(TypeKind kind, bool engineObject, bool isClass, bool isEnum, const std::string& name) {
    // Starts as false so that a kind without a case below is refused. An engine object offered as
    // Struct fails although it is a class, while Static takes any class, engine object or not.
    bool fits = false;
    switch (kind) {
        case TypeKind::Class: fits = engineObject; break;
        case TypeKind::HostClass:
        case TypeKind::Struct: fits = isClass && !engineObject; break;
        case TypeKind::Enum: fits = isEnum; break;
        case TypeKind::Static: fits = isClass; break;
    }
    if (!fits) throw ArgumentError(name + ": type kind " + std::string(TypeKindName(kind)) + " does not fit the C++ type");
}

void TypeEditor::SetBase(TypeInfo& type, const TypeInfo* base, const std::type_info& baseCpp, void* (*upcast)(void*)) {
    // The caller passes the result of a registry lookup, so null means that the base has not been
    // registered yet. This is what forces base-first registration.
    if (!base) throw NotFoundError("base of " + type.name() + " not registered: " + ReadableTypeName(baseCpp));
    if (type.base_) throw ReflectionError(type.name() + " already has a base: " + type.base_->name());
    type.base_ = base;
    type.upcast_ = upcast;
}

void TypeEditor::SetInstanceTest(TypeInfo& type, bool (*test)(const Object&)) { type.isInstance_ = test; }

void TypeEditor::AddField(TypeInfo& type, FieldInfo field) {
    CheckName(field.name);
    // Static members are not consulted, so an instance field and a static field of one type may
    // share a name.
    if (Has(type.fields_, field.name) || Has(type.properties_, field.name) || Has(type.methods_, field.name))
        ThrowDuplicate(type, field.name);
    // Entries are held by unique_ptr in the registry, so this address stays good as more types are
    // added.
    field.declaringType = &type;
    type.fields_.push_back(std::move(field));
}

void TypeEditor::AddProperty(TypeInfo& type, PropertyInfo property) {
    CheckName(property.name);
    if (Has(type.fields_, property.name) || Has(type.properties_, property.name) || Has(type.methods_, property.name))
        ThrowDuplicate(type, property.name);
    property.declaringType = &type;
    type.properties_.push_back(std::move(property));
}

namespace {
void AddOverloadTo(TypeInfo& type, std::vector<MethodInfo>& methods, MethodOverload overload, bool isStatic) {
    overload.declaringType = &type;
    overload.isStatic = isStatic;
    // Overloads are appended in registration order, which matters later because a tie in match
    // score goes to the earliest one. Names are compared exactly, including case.
    for (MethodInfo& m : methods) {
        if (m.name == overload.name) {
            m.overloads.push_back(std::move(overload));
            return;
        }
    }
    MethodInfo method;
    // The name is copied here because the overload that holds it is moved into the list a few
    // lines below.
    method.name = overload.name;
    method.isStatic = isStatic;
    method.declaringType = &type;
    method.overloads.push_back(std::move(overload));
    methods.push_back(std::move(method));
}
}  // namespace

void TypeEditor::AddMethod(TypeInfo& type, MethodOverload overload) {
    CheckName(overload.name);
    // methods_ is left out of the test on purpose: a hit there means a further overload, not a
    // clash.
    if (Has(type.fields_, overload.name) || Has(type.properties_, overload.name)) ThrowDuplicate(type, overload.name);
    AddOverloadTo(type, type.methods_, std::move(overload), false);
}

void TypeEditor::AddStaticMethod(TypeInfo& type, MethodOverload overload) {
    CheckName(overload.name);
    if (Has(type.staticFields_, overload.name) || Has(type.staticProperties_, overload.name) ||
        Has(type.enumValues_, overload.name))
        ThrowDuplicate(type, overload.name);
    AddOverloadTo(type, type.staticMethods_, std::move(overload), true);
}

void TypeEditor::AddStaticField(TypeInfo& type, StaticMemberInfo field) {
    CheckName(field.name);
    if (Has(type.staticFields_, field.name) || Has(type.staticProperties_, field.name) ||
        Has(type.staticMethods_, field.name) || Has(type.enumValues_, field.name))
        ThrowDuplicate(type, field.name);
    field.declaringType = &type;
    type.staticFields_.push_back(std::move(field));
}

void TypeEditor::AddStaticProperty(TypeInfo& type, StaticMemberInfo property) {
    CheckName(property.name);
    if (Has(type.staticFields_, property.name) || Has(type.staticProperties_, property.name) ||
        Has(type.staticMethods_, property.name) || Has(type.enumValues_, property.name))
        ThrowDuplicate(type, property.name);
    property.declaringType = &type;
    type.staticProperties_.push_back(std::move(property));
}

void TypeEditor::AddConstructor(TypeInfo& type, MethodOverload overload) {
    // No name or duplicate check applies, since all constructors gather in one overload list.
    // Marking them static reflects that there is no instance to pass as self.
    overload.declaringType = &type;
    overload.isStatic = true;
    type.constructors_.overloads.push_back(std::move(overload));
}

void TypeEditor::AddEnumValue(TypeInfo& type, EnumValueInfo value) {
    CheckName(value.name);
    if (Has(type.enumValues_, value.name) || Has(type.staticFields_, value.name) ||
        Has(type.staticProperties_, value.name) || Has(type.staticMethods_, value.name))
        ThrowDuplicate(type, value.name);
    type.enumValues_.push_back(std::move(value));
}

void TypeEditor::SetFactory(TypeInfo& type, ComponentFactory factory) { type.factory_ = std::move(factory); }

void TypeEditor::CheckParamNames(const std::string& member, std::size_t arity, const std::vector<std::string>& names) {
    // An empty list is accepted for any arity because names are optional. One name for two
    // parameters throws, as a partial list could not be matched to positions.
    if (!names.empty() && names.size() != arity)
        throw ArgumentError(member + ": " + std::to_string(names.size()) + " parameter names for " +
                            std::to_string(arity) + " parameters");
}

std::string TypeEditor::ShortName(const TypeInfo& type) {
    const std::string& name = type.name();
    // In "Engine::Vector3" the last colon is at index 7, so the result starts at index 8. A name
    // without a colon is returned whole.
    const auto colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

}  // namespace Engine::detail
