#pragma once
// The scripts' syntax check (always) and optional precompilation with the stand-alone Lua compiler (luac5.4 from the
// Debian package lua5.4). The compiler runs as a child process with an argument vector
// (no shell), in a scratch folder where the script sits under its script path, so the
// chunk's recorded source name is that path ("Start/Lua/GameMain.lua") whatever the
// machine's folders are, and the output is the same on every build.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Orvane::Pack {

class LuaCompiler {
public:
    /// `program` is a name looked up on PATH or a path. Raises PackError when it cannot be
    /// found; `reason` says what asked for it (e.g. "pack.json: luac is true").
    LuaCompiler(std::string program, std::filesystem::path scratch, const std::string& reason);

    /// The compiled chunk of `sourceText`, with `scriptPath` as its source name. Raises
    /// PackError naming `sourceFile` with the compiler's message (which has the line).
    std::vector<std::uint8_t> Compile(const std::vector<std::uint8_t>& sourceText, const std::string& scriptPath,
                                      const std::string& sourceFile) const;

    const std::string& Program() const { return program_; }

private:
    std::string program_;
    std::filesystem::path scratch_;
};

/// Parses `sourceText` with Lua's own parser (nothing runs) so that a script that cannot
/// load never ships, precompiled or not. Raises PackError naming `sourceFile` with Lua's
/// message, which names `scriptPath` and the line ("Start/Lua/GameMain.lua:3: ...").
void CheckLuaSyntax(const std::vector<std::uint8_t>& sourceText, const std::string& scriptPath,
                    const std::string& sourceFile);

/// The file that running `program` would execute (PATH search for a bare name); empty
/// when there is none.
std::filesystem::path FindProgram(const std::string& program);

}  // namespace Orvane::Pack
