/*
 * Prints the registry as plain text, one block per type. DumpApi orders the types and passes each
 * to DumpType, which writes a header line and then the members through DumpMember and DumpMethods,
 * all into one shared stream.
 */
#include "engine/reflect/ApiDump.h"

#include <algorithm>
#include <sstream>

#include "engine/reflect/Registry.h"

namespace Engine {

namespace {

// The label carries the member kind, so fields, properties and their static forms share one line
// format.
void DumpMember(std::ostringstream& out, std::string_view label, const std::string& name, const TypeDesc& type,
                bool readOnly, const Registry& registry) {
    out << "  " << label << ' ' << name << ": " << type.ToString(registry);
    if (readOnly) out << " (read-only)";
    out << '\n';
}

// Each overload gets its own line; a method entry without overloads prints nothing.
void DumpMethods(std::ostringstream& out, std::string_view label, const std::vector<MethodInfo>& methods,
                 const Registry& registry) {
    for (const MethodInfo& m : methods)
        for (const MethodOverload& o : m.overloads) out << "  " << label << ' ' << o.Signature(registry) << '\n';
}

void DumpType(std::ostringstream& out, const TypeInfo& type, const Registry& registry) {
    out << TypeKindName(type.kind()) << ' ' << type.DisplayName();
    // A type without a base gets a header with no colon part.
    if (type.base()) out << " : " << type.base()->DisplayName();
    out << '\n';
    for (const MethodOverload& c : type.Constructors().overloads) out << "  constructor " << c.ParamList(registry) << '\n';
    for (const FieldInfo& f : type.fields()) DumpMember(out, "field", f.name, f.type, f.readOnly, registry);
    for (const PropertyInfo& p : type.properties()) DumpMember(out, "property", p.name, p.type, p.readOnly, registry);
    DumpMethods(out, "method", type.methods(), registry);
    for (const StaticMemberInfo& f : type.staticFields())
        DumpMember(out, "static field", f.name, f.type, f.readOnly, registry);
    for (const StaticMemberInfo& p : type.staticProperties())
        DumpMember(out, "static property", p.name, p.type, p.readOnly, registry);
    DumpMethods(out, "static method", type.staticMethods(), registry);
    for (const EnumValueInfo& v : type.EnumValues()) out << "  value " << v.name << " = " << v.value << '\n';
}

}  // namespace

std::string DumpApi(const Registry& registry) {
    // Sorting works on this local list of pointers and leaves the TypeInfo objects in place.
    std::vector<const TypeInfo*> types = registry.All();
    // The stable sort keeps types with equal display names in the order the registry gave them.
    std::stable_sort(types.begin(), types.end(),
                     [](const TypeInfo* a, const TypeInfo* b) { return a->DisplayName() < b->DisplayName(); });
    std::ostringstream out;
    for (const TypeInfo* type : types) DumpType(out, *type, registry);
    return out.str();
}

}  // namespace Engine
