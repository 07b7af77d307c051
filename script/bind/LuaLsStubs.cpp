/*
 * Turns the type registry into the text of one annotated Lua file for editors. WriteLuaLsStubs
 * gathers the types that have a script path, sorts them, writes the namespace tables, and then one
 * block per type, with enums taking a shorter route than classes. LuaType turns type descriptions
 * into annotation text by recursion, and both the class blocks and the method writers rely on it.
 * WriteMethod prints a method's first overload as a function stub and hands the others to FunType.
 * The registry is only read, and the result is built in a local stream.
 */
#include "script/bind/LuaLsStubs.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"

namespace Orvane::Bind {

namespace {

// Class headers and references to a type both take their name from here, so an annotation matches
// the class it points to.
std::string TypeName(const Engine::TypeInfo& type) { return type.DisplayName(); }

// Recurses through element, parameter and result types, so an optional list of integers becomes
// "integer[]?" and a map of strings "table<string, string>".
std::string LuaType(const Engine::TypeDesc& desc, const Engine::Registry& registry) {
    using K = Engine::TypeDescKind;
    switch (desc.kind()) {
        case K::Void: return "nil";
        case K::Any: return "any";
        case K::Bool: return "boolean";
        case K::Int: return "integer";
        case K::Float: return "number";
        case K::String:
        case K::Bytes: return "string";
        case K::Object:
        case K::Boxed: {
            const Engine::TypeInfo* t = desc.Resolve(registry);
            // A description that the registry cannot resolve degrades to "any" instead of naming a
            // class that was not found.
            return t ? TypeName(*t) : "any";
        }
        case K::Enum: return "integer";
        case K::List: return LuaType(desc.element(), registry) + "[]";
        case K::Map: return "table<string, " + LuaType(desc.element(), registry) + ">";
        case K::Optional: return LuaType(desc.element(), registry) + "?";
        case K::Function: {
            std::string text = "fun(";
            int i = 0;
            for (const Engine::TypeDesc& p : desc.params()) {
                if (i) text += ", ";
                // Parameters in a description carry no names here, so they are numbered from 1.
                // The increment happens after the comma test: two parameters give "fun(a1:
                // integer, a2: string)".
                text += "a" + std::to_string(++i) + ": " + LuaType(p, registry);
            }
            text += ")";
            if (!desc.result().IsVoid()) text += ": " + LuaType(desc.result(), registry);
            return text;
        }
    }
    // Reached only for a kind without a case above.
    return "any";
}

/// A Lua identifier for parameter `i` of `o`.
std::string ParamName(const Engine::MethodOverload& o, std::size_t i) {
    static const std::set<std::string> reserved = {"and", "break", "do", "else", "elseif", "end", "false", "for",
                                                   "function", "goto", "if", "in", "local", "nil", "not", "or",
                                                   "repeat", "return", "then", "true", "until", "while"};
    // Names may be fewer than parameters, or empty. Parameter 0 without a name becomes "arg1".
    std::string name = i < o.paramNames.size() && !o.paramNames[i].empty() ? o.paramNames[i] : "arg" + std::to_string(i + 1);
    // A reserved word would make the stub invalid Lua, so "end" becomes "end_".
    if (reserved.count(name)) name += "_";
    return name;
}

// An empty `self` means a static method. Otherwise the receiver is written as the first parameter,
// as in "fun(self: Foo, arg1: integer): string", because a fun type has no implied receiver the
// way a colon definition has.
std::string FunType(const Engine::MethodOverload& o, const Engine::Registry& registry, const std::string& self) {
    std::string text = "fun(";
    bool first = true;
    if (!self.empty()) {
        text += "self: " + self;
        first = false;
    }
    for (std::size_t i = 0; i < o.params.size(); ++i) {
        if (!first) text += ", ";
        first = false;
        text += ParamName(o, i) + ": " + LuaType(o.params[i], registry);
    }
    text += ")";
    if (!o.result.IsVoid()) text += ": " + LuaType(o.result, registry);
    return text;
}

bool IsIdentifier(const std::string& name) {
    // The cast to unsigned char matters: passing a negative char to the cctype functions is
    // undefined.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The annotation lines must directly precede the function line they describe. The owner's table
// has to be declared earlier in the output, since "function Owner:Name()" indexes it.
void WriteMethod(std::ostringstream& out, const std::string& owner, const Engine::MethodInfo& m,
                 const Engine::Registry& registry, bool isStatic) {
    // A name that cannot stand after a dot or colon in Lua is left out, as it would break the
    // whole generated file.
    if (m.overloads.empty() || !IsIdentifier(m.name)) return;
    const Engine::MethodOverload& first = m.overloads.front();
    for (std::size_t i = 0; i < first.params.size(); ++i)
        out << "---@param " << ParamName(first, i) << " " << LuaType(first.params[i], registry) << "\n";
    if (!first.result.IsVoid()) out << "---@return " << LuaType(first.result, registry) << "\n";
    // Starts at 1 because overload 0 is the stub itself.
    for (std::size_t k = 1; k < m.overloads.size(); ++k)
        out << "---@overload " << FunType(m.overloads[k], registry, isStatic ? "" : owner) << "\n";
    out << "function " << owner << (isStatic ? "." : ":") << m.name << "(";
    for (std::size_t i = 0; i < first.params.size(); ++i) out << (i ? ", " : "") << ParamName(first, i);
    out << ") end\n\n";
}

}  // namespace

std::string WriteLuaLsStubs(const Engine::Registry& registry) {
    std::vector<const Engine::TypeInfo*> types;
    for (const Engine::TypeInfo* t : registry.All())
        if (!t->scriptPath().empty()) types.push_back(t);
    // Sorting makes the output independent of registration order and puts a path before the longer
    // paths that begin with it.
    std::sort(types.begin(), types.end(),
              [](const Engine::TypeInfo* a, const Engine::TypeInfo* b) { return a->scriptPath() < b->scriptPath(); });

    std::ostringstream out;
    out << "---@meta\n-- Host types as scripts see them (generated).\n\n";
    out << "---@param obj any\n---@return boolean\nfunction IsNull(obj) end\n\n";

    // Namespace tables first, in path order, each once.
    std::set<std::string> declared;
    out << "Host = {}\n";
    declared.insert("Host");
    for (const Engine::TypeInfo* t : types) {
        const std::string& path = t->scriptPath();
        // Yields each proper prefix from short to long, so a parent table exists before its child:
        // "Host.A.B" gives "Host", already declared, and then "Host.A". The full path is left to
        // the type's own block.
        for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', dot + 1)) {
            const std::string prefix = path.substr(0, dot);
            // The insert reports whether the prefix is new, which keeps a namespace shared by many
            // types to one line.
            if (declared.insert(prefix).second) out << prefix << " = " << prefix << " or {}\n";
        }
    }
    out << "\n";

    for (const Engine::TypeInfo* t : types) {
        const std::string name = TypeName(*t);
        if (t->kind() == Engine::TypeKind::Enum) {
            out << "---@enum " << name << "\n" << name << " = {\n";
            for (const Engine::EnumValueInfo& e : t->EnumValues()) out << "    " << e.name << " = " << e.value << ",\n";
            out << "}\n\n";
            continue;
        }
        out << "---@class " << name;
        // A base without a script path gets no block of its own, so naming it would refer to an
        // undeclared class.
        if (t->base() && !t->base()->scriptPath().empty()) out << " : " << TypeName(*t->base());
        out << "\n";
        for (const Engine::FieldInfo& f : t->fields())
            out << "---@field " << f.name << " " << LuaType(f.type, registry) << (f.readOnly ? " read-only" : "") << "\n";
        for (const Engine::PropertyInfo& p : t->properties())
            out << "---@field " << p.name << " " << LuaType(p.type, registry) << (p.readOnly ? " read-only" : "") << "\n";
        for (const Engine::StaticMemberInfo& f : t->staticFields())
            out << "---@field " << f.name << " " << LuaType(f.type, registry) << " static" << (f.readOnly ? ", read-only" : "") << "\n";
        for (const Engine::StaticMemberInfo& p : t->staticProperties())
            out << "---@field " << p.name << " " << LuaType(p.type, registry) << " static" << (p.readOnly ? ", read-only" : "") << "\n";
        for (const Engine::MethodOverload& c : t->Constructors().overloads) {
            std::string ctor = "fun(";
            for (std::size_t i = 0; i < c.params.size(); ++i)
                ctor += (i ? ", " : "") + ParamName(c, i) + ": " + LuaType(c.params[i], registry);
            out << "---@overload " << ctor << "): " << name << "\n";
        }
        // The "or {}" keeps a table that already exists under this name, along with what it holds.
        // This line must come before the methods, which are defined on the table.
        out << name << " = " << name << " or {}\n\n";
        for (const Engine::MethodInfo& m : t->methods()) WriteMethod(out, name, m, registry, false);
        // Static names that start with two underscores get no stub. Instance methods are not
        // filtered this way.
        for (const Engine::MethodInfo& m : t->staticMethods())
            if (!m.name.starts_with("__")) WriteMethod(out, name, m, registry, true);
    }
    return out.str();
}

}  // namespace Orvane::Bind
