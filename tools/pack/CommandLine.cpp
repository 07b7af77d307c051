/*
 * Turns the argument strings into a CommandLine, checks it and carries out the command. RunTool is
 * the way in: it calls ParseCommandLine, answers help requests itself and passes the rest to Run,
 * which calls the builder, publisher, key generator or inspector. Bad usage travels as
 * std::invalid_argument and ends as status 2, while a std::exception raised by Run ends as status
 * 1. Run repeats none of the usage checks, so it must be given a CommandLine that ParseCommandLine
 * has accepted.
 */
#include "tools/pack/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "boot/ContentSignature.h"
#include "engine/core/Log.h"
#include "foundation/FileIo.h"
#include "tools/pack/ContentBuilder.h"
#include "tools/pack/Description.h"
#include "tools/pack/BundleReport.h"
#include "tools/pack/Packager.h"
#include "tools/pack/PackError.h"
#include "tools/pack/Publisher.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {
namespace {

// A raw string, printed exactly as it stands here. Nothing ties it to ParseCommandLine, so a new
// option or changed default has to be edited in both places.
constexpr const char* kHelp = R"(orvane-pack - the content tool of Orvane: builds asset bundles, the bundle
manifest and versions.csv from a content source folder, and lays them out as a package
folder or a content-server tree.

Usage:
  orvane-pack build   SOURCE --out DIR [options]
  orvane-pack package SOURCE --out DIR [options]
  orvane-pack publish SOURCE --server DIR [--channel N] [--platform NAME] [--sign KEY] [options]
  orvane-pack keygen  --out KEY
  orvane-pack inspect FILE...
  orvane-pack help

SOURCE is the content source folder; its description file (default SOURCE/pack.json)
says which bundles to build from which files (see docs/content-format.md).

Commands:
  build    Builds every bundle of the description, the script bundles
           "luabytes/<module>", the bundle "manifest" (asset "assetbundlemanifest":
           each bundle's direct dependencies) and "versions.csv" into DIR, at their
           content-root paths. The same sources always give byte-identical bundles.
  package  As build, then adds "config.txt" (the description's "config" with the
           content version) and "FileInfos.txt" (every content file in copy order,
           "versions.csv" last): the package folder an app ships and boots from. It
           needs the loading-screen bundle (default "uiinitloading") with its template.
  publish  Builds and adds the content as a new version to the content-server tree
           under --server: version/<Platform>/<version>/ receives versions.csv and
           the files that changed since the channel's previous version, and
           version/<Platform>/version.txt gets the channel's entry. Unchanged files
           keep pointing at the version folder that already holds them. Any static
           HTTP server can serve the tree: files and folders get the umask's modes
           (world-readable with umask 022), as the server's workers need.
  keygen   Makes an Ed25519 key pair for signed manifests: the private key goes to
           KEY (PEM, mode 0600; an existing file is never replaced), the public key
           to KEY.pub and to the output, as the text config.txt's "contentPublicKey"
           takes. Keep KEY secret and out of the content source.
  inspect  Lists a bundle's assets with kinds and sizes (and sprite rectangles), the
           dependencies in the manifest bundle, or the entries of a versions.csv.
  help     Prints this text.

Options:
  --out DIR            (build, package) the folder to write (keygen: the key file); replaced as a whole, and
                       only when the run succeeds. It may not be or lie inside SOURCE.
  --server DIR         (publish) the content-server root folder; created when missing.
  --sign KEY           (publish) signs the new version's versions.csv with the private
                       key file KEY: versions.csv.sig beside it, and every entry gets
                       its file's SHA-256 as a fifth field. A host whose config.txt has
                       "contentPublicKey" accepts only manifests signed so.
  --channel N          (publish) the distribution channel whose entry version.txt
                       gets; default: the description's config.channel.
  --platform NAME      (publish) the platform folder, e.g. Android; default: the
                       description's "platform". It must be the folder the host asks
                       for: the platform of its device profile (Android unless
                       orvane --device iphone, which asks for iOS).
  --description FILE   the description file instead of SOURCE/pack.json.
  --version V          the content version instead of the description's "version"
                       (a dotted number of 2 to 4 parts, e.g. 1.0.4).
  --previous PATH      (build, package) the previous version's versions.csv, or a
                       folder holding one: files whose MD5 is unchanged keep its
                       per-file version. publish takes it from the server itself.
  --luac, --no-luac    precompile the scripts with the Lua compiler, or store their
                       source; default: the description's "luac" (false when absent).
  --luac-program PATH  the Lua compiler to run (default luac5.4, Debian package lua5.4).
  --verbose            also show the information lines of the host libraries.
  -h, --help           prints this text (also after a command).

Exit status: 0 on success; 1 when the command failed (the message names the file and
the line or field); 2 for bad usage. A failed command leaves its output as it was.
)";

// Returns the option's value from either spelling, "--out=DIR" or "--out DIR". In the second case
// it advances i, so the caller's loop does not read the value again as an argument. The next
// argument is taken as it is, even if it begins with dashes. An inline value may be empty:
// "--out=" yields an empty string, which the later checks treat like a missing option.
std::string Value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                  const std::optional<std::string>& inline_) {
    if (inline_) return *inline_;
    if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
    return args[++i];
}

// A path given with --description is used as written and is not joined to the source folder.
std::filesystem::path DescriptionFile(const CommandLine& cl, const fs::path& source) {
    return cl.description.empty() ? source / "pack.json" : fs::path(cl.description);
}

// Leaves version and luac unset when the options were not given, so that the builder can fall back
// to the description's values. The previous manifest is read here, which makes an unreadable one
// fail before any bundle is built.
BuildOptions Options(const CommandLine& cl) {
    BuildOptions options;
    options.version = cl.version;
    options.luac = cl.luac;
    options.luacProgram = cl.luacProgram;
    if (!cl.previous.empty()) options.previous = ReadManifestFile(cl.previous);
    return options;
}

// Returns 0 or throws; there is no other failure result. After the inspect and keygen branches the
// remaining commands share the loading of the description, and whatever is neither build nor
// package is taken to be publish, because ParseCommandLine has turned unknown commands away.
int Run(const CommandLine& cl, std::ostream& out) {
    if (cl.command == "inspect") {
        for (const std::string& file : cl.arguments) Inspect(file, out);
        return 0;
    }
    if (cl.command == "keygen") {
        std::string publicKey;
        // Key generation reports trouble as std::runtime_error; it is passed on as a PackError
        // with the same text, so the command fails with the tool's own error type.
        try {
            publicKey = ContentSignature::GenerateKeyPair(cl.out);
        } catch (const std::runtime_error& e) {
            throw PackError(e.what());
        }
        // The suffix is appended to the whole name, not swapped for the extension: key.pem gives
        // key.pem.pub.
        const fs::path publicFile = cl.out + ".pub";
        try {
            FileIo::WriteAll(publicFile, publicKey + "\n");
        } catch (const std::exception& e) {
            throw PackError::In(publicFile.string(), std::string("cannot be written: ") + e.what());
        }
        out << "private key written to " << cl.out << " (keep it secret)\n"
            << "public key written to " << publicFile.string() << "; for config.txt:\n"
            << "  \"contentPublicKey\": \"" << publicKey << "\"\n";
        return 0;
    }
    // ParseCommandLine guarantees exactly one argument for build, package and publish; front() on
    // an empty list would be undefined.
    const fs::path source = cl.arguments.front();
    const Description description = Description::Load(source, DescriptionFile(cl, source));
    if (cl.command == "build" || cl.command == "package") {
        const BuildResult result = cl.command == "build" ? RunBuild(description, Options(cl), cl.out)
                                                         : RunPackage(description, Options(cl), cl.out);
        // The version comes from the resulting manifest, so it is the one really used, whether
        // --version or the description supplied it.
        out << (cl.command == "build" ? "built " : "packaged ") << result.bundles.size() << " bundles, version "
            << result.manifest->version << ", into " << cl.out << "\n";
        return 0;
    }
    // Unset or empty fields are handed over unchanged. The help text names the description as the
    // default for channel and platform, and an empty signingKey means --sign was not given.
    PublishOptions publish;
    publish.server = cl.server;
    publish.channel = cl.channel;
    publish.platform = cl.platform;
    publish.signingKey = cl.sign;
    const PublishResult result = RunPublish(description, Options(cl), publish);
    out << "published version " << result.version;
    if (!result.previousVersion.empty()) out << " after " << result.previousVersion;
    out << ": " << result.copied.size() << " changed files in " << result.folder.string() << "\n";
    for (const std::string& path : result.copied) out << "  " << path << "\n";
    return 0;
}

}  // namespace

std::string HelpText() { return kHelp; }

// Works in two passes: the loop collects options and positional words in whatever order they come,
// then the checks below apply the rules of the chosen command. The first positional word is the
// command and later ones are its arguments, so options may also stand before the command.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only sets a flag and goes on, so an unknown option elsewhere on the line is still
        // reported as bad usage.
        if (arg == "-h" || arg == "--help") {
            cl.help = true;
            continue;
        }
        // Only a double dash starts an option; apart from -h, a word with a single dash counts as
        // positional.
        if (!arg.starts_with("--")) {
            if (cl.command.empty()) cl.command = arg;
            else cl.arguments.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inline_;
        // Splits at the first equals sign, so a value may contain more of them: "--out=a=b" gives
        // the name "--out" and the value "a=b".
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_ = arg.substr(eq + 1);
        }
        // A repeated option simply overwrites the earlier value. The switches without a value
        // match only when no inline value was given, so "--verbose=1" falls through to the
        // unknown-option error.
        if (name == "--out") cl.out = Value(args, i, name, inline_);
        else if (name == "--description") cl.description = Value(args, i, name, inline_);
        else if (name == "--previous") cl.previous = Value(args, i, name, inline_);
        else if (name == "--version") cl.version = Value(args, i, name, inline_);
        else if (name == "--luac-program") cl.luacProgram = Value(args, i, name, inline_);
        else if (name == "--server") cl.server = Value(args, i, name, inline_);
        else if (name == "--platform") cl.platform = Value(args, i, name, inline_);
        else if (name == "--sign") cl.sign = Value(args, i, name, inline_);
        else if (name == "--channel") {
            const std::string text = Value(args, i, name, inline_);
            int channel = 0;
            // from_chars reports empty text, a leading space or plus sign and a number too large
            // for int through ec. It stops quietly at the first character that is not a digit, so
            // the end pointer must be compared as well: "12x" parses as 12 but leaves the x and is
            // refused. A leading minus is accepted.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), channel);
            if (ec != std::errc{} || end != text.data() + text.size())
                throw std::invalid_argument("--channel needs a whole number, not \"" + text + "\"");
            cl.channel = channel;
        } else if (name == "--luac" && !inline_) cl.luac = true;
        else if (name == "--no-luac" && !inline_) cl.luac = false;
        else if (name == "--verbose" && !inline_) cl.verbose = true;
        else throw std::invalid_argument("unknown option " + arg);
    }
    // Help skips the checks below, so "build --help" works without a SOURCE or --out.
    if (cl.help || cl.command == "help") return cl;
    if (cl.command.empty()) throw std::invalid_argument("no command given");
    if (cl.command == "inspect") {
        if (cl.arguments.empty()) throw std::invalid_argument("inspect needs at least one FILE");
        return cl;
    }
    // inspect and keygen return before the SOURCE checks, as neither of them reads a content
    // source folder.
    if (cl.command == "keygen") {
        if (!cl.arguments.empty()) throw std::invalid_argument("keygen takes no SOURCE");
        if (cl.out.empty()) throw std::invalid_argument("keygen needs --out KEY");
        return cl;
    }
    if (!cl.sign.empty() && cl.command != "publish") throw std::invalid_argument("--sign is for publish");
    if (cl.command != "build" && cl.command != "package" && cl.command != "publish")
        throw std::invalid_argument("unknown command \"" + cl.command + "\"");
    if (cl.arguments.size() != 1) throw std::invalid_argument(cl.command + " needs exactly one SOURCE folder");
    // publish writes to a server tree, build and package to an output folder; the condition picks
    // which of the two options must be present.
    if (cl.command == "publish" ? cl.server.empty() : cl.out.empty())
        throw std::invalid_argument(cl.command + (cl.command == "publish" ? " needs --server DIR" : " needs --out DIR"));
    return cl;
}

// Keeps results and problems apart: only Run and the help text write to out, and error messages go
// to err. Exceptions derived from std::exception do not leave the function.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandLine cl;
    try {
        cl = ParseCommandLine(args);
    } catch (const std::invalid_argument& e) {
        err << "orvane-pack: " << e.what() << "\n(orvane-pack --help lists the commands and options)\n";
        return 2;
    }
    if (cl.help || cl.command == "help") {
        out << HelpText();
        return 0;
    }
    // The host libraries report routine steps as information lines; a tool run shows
    // only their warnings unless asked.
    const Engine::LogLevel level = Engine::Log::MinLevel();
    if (!cl.verbose) Engine::Log::SetMinLevel(Engine::LogLevel::Warning);
    // Starts as failure; only a normal return from Run replaces it, so the catch block needs to do
    // no more than print.
    int status = 1;
    try {
        status = Run(cl, out);
    } catch (const std::exception& e) {
        err << "orvane-pack: error: " << e.what() << "\n";
    }
    // Reached after success and after a caught error alike, because the catch block does not
    // return.
    Engine::Log::SetMinLevel(level);
    return status;
}

}  // namespace Orvane::Pack
