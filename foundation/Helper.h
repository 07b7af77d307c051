#pragma once
// CustomDataStruct::Helper: start-up and global clean-up of the custom data structures.
#include <string>
#include <string_view>

namespace CustomDataStruct {

class Helper {
public:
    /// Makes sure the CustomDataStructHelper component exists.
    static void Startup();
    /// Empties, in this order, the action pools, the strings' global buffer, the idle value
    /// holders and the object pools' registry.
    static void Cleanup();
    /// A type name for log lines without its assembly, version, culture and key parts:
    /// "List`1[[System.Int32, mscorlib, Version=4.0.0.0]], mscorlib" -> "List`1[[System.Int32]]".
    static std::string HandleTypeFullName(std::string_view name);
};

}  // namespace CustomDataStruct
