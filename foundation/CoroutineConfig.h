#pragma once
// The engine types that scripts may use inside their own frame-stepped tasks; the
// script binder generates access to every type such a list names.
#include <string>
#include <vector>

class CoroutineConfig {
public:
    CoroutineConfig() = delete;

    /// A fresh list on each read: the script paths of the timed-wait instruction and of
    /// the web request.
    static std::vector<std::string> LuaCallCSharp() { return {"Host.Engine.WaitForSeconds", "Host.Engine.WebRequest"}; }
};
