// pb.loadproto: .proto text compiled with libprotoc's parser and resolved by a libprotobuf
// descriptor pool, then loaded like a descriptor set with its imports.
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/logging.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "script/modules/pb/PbDescriptors.h"

namespace Orvane::Pb {

namespace {

namespace gp = google::protobuf;

// The first error seen, with its 0-based position (line -1: no position).
struct FirstError {
    // Doubles as the failure flag: Parse and LoadProtoText both fail once it is set.
    bool set = false;
    std::string file;
    int line = -1;
    int column = 0;
    std::string message;

    void Record(const std::string& f, int l, int c, const std::string& m) {
        // Later calls change nothing, so an error that merely follows from the first cannot
        // replace it.
        if (set) return;
        set = true;
        file = f;
        line = l;
        column = c;
        message = m;
    }
};

class TextErrors : public gp::io::ErrorCollector {
public:
    TextErrors(const std::string& file, FirstError& first) : file_(file), first_(first) {}
    void AddError(int line, gp::io::ColumnNumber column, const std::string& message) override {
        first_.Record(file_, line, column, message);
    }
    // Dropped, because recording a warning would set first_ and make the load fail.
    void AddWarning(int, gp::io::ColumnNumber, const std::string&) override {}

private:
    const std::string& file_;
    FirstError& first_;
};

// Adds positions to the pool's errors. The pool names only a descriptor and the kind of place, so
// the position is looked up in the table the parser filled, which works only while the descriptor
// is the same object the parser wrote to.
class BuildErrors : public gp::DescriptorPool::ErrorCollector {
public:
    BuildErrors(const std::string& file, const gp::compiler::SourceLocationTable& locations, FirstError& first)
        : file_(file), locations_(locations), first_(first) {}
    void AddError(const std::string& filename, const std::string& element, const gp::Message* descriptor,
                  ErrorLocation location, const std::string& message) override {
        int line = -1;
        int column = 0;
        // Only the text being compiled has recorded locations; an error in an imported file keeps
        // line -1 and is reported without a position.
        if (filename == file_) {
            if (location == IMPORT)
                locations_.FindImport(descriptor, element, &line, &column);
            else
                locations_.Find(descriptor, location, &line, &column);
        }
        first_.Record(filename, line, column, message);
    }
    void AddWarning(const std::string&, const std::string&, const gp::Message*, ErrorLocation,
                    const std::string&) override {}

private:
    const std::string& file_;
    const gp::compiler::SourceLocationTable& locations_;
    FirstError& first_;
};

// What the pool sees: the text being compiled (parsed on request, so the source locations
// point into the pool's own copy), the files loaded earlier, and libprotobuf's own files.
// Symbols are never searched: a .proto names its imports.
class ImportDatabase : public gp::DescriptorDatabase {
public:
    ImportDatabase(const TypeDb& db, const std::string& name, std::string_view text,
                   gp::compiler::SourceLocationTable& locations, FirstError& first)
        : db_(db), name_(name), text_(text), locations_(locations), first_(first) {}

    bool FindFileByName(const std::string& filename, gp::FileDescriptorProto* output) override {
        // The order matters: text reloaded under the name of an earlier file must be compiled anew
        // and not replaced by the stored copy, and loaded files take precedence over built-in
        // ones.
        if (filename == name_) return Parse(output);
        if (const auto it = db_.Files().find(filename); it != db_.Files().end())
            return output->ParseFromString(it->second);
        if (const gp::FileDescriptor* builtIn = gp::DescriptorPool::generated_pool()->FindFileByName(filename)) {
            builtIn->CopyTo(output);
            return true;
        }
        return false;
    }
    bool FindFileContainingSymbol(const std::string&, gp::FileDescriptorProto*) override { return false; }
    bool FindFileContainingExtension(const std::string&, int, gp::FileDescriptorProto*) override { return false; }

private:
    bool Parse(gp::FileDescriptorProto* output) {
        // The cast keeps the value because LoadProtoText rejects texts longer than INT_MAX.
        gp::io::ArrayInputStream input(text_.data(), static_cast<int>(text_.size()));
        TextErrors errors(name_, first_);
        gp::io::Tokenizer tokenizer(&input, &errors);
        gp::compiler::Parser parser;
        parser.RecordErrorsTo(&errors);
        parser.RecordSourceLocationsTo(&locations_);
        output->set_name(name_);
        // The tokenizer reports to errors directly, so first_.set catches bad tokens that the
        // parser's own result may not reflect.
        const bool ok = parser.Parse(&tokenizer, output) && !first_.set;
        output->set_name(name_);
        return ok;
    }

    const TypeDb& db_;
    const std::string& name_;
    std::string_view text_;
    gp::compiler::SourceLocationTable& locations_;
    FirstError& first_;
};

// The file after its imports, each once.
void CollectWithImports(const gp::FileDescriptor* file, std::set<const gp::FileDescriptor*>& seen,
                        std::vector<const gp::FileDescriptor*>& order) {
    // Marked before the recursion, appended after it. If a imports b and c, and both import d, the
    // order is d, b, c, a: the second visit to d returns here.
    if (!seen.insert(file).second) return;
    for (int i = 0; i < file->dependency_count(); ++i) CollectWithImports(file->dependency(i), seen, order);
    order.push_back(file);
}

void WriteMessage(const FirstError& e, char* message, std::size_t size) {
    if (size == 0) return;
    if (e.line >= 0)
        std::snprintf(message, size, "%s:%d:%d: %s", e.file.c_str(), e.line + 1, e.column + 1, e.message.c_str());
    else
        std::snprintf(message, size, "%s: %s", e.file.c_str(), e.message.c_str());
}

}  // namespace

bool LoadProtoText(TypeDb& db, std::string_view text, std::string_view name, char* message,
                   std::size_t size) noexcept {
    // The function is noexcept, so whatever the strings, containers or libprotobuf throw must be
    // caught here; letting it out would end the program.
    try {
        const std::string fileName(name);
        if (text.size() > INT_MAX) {
            WriteMessage({true, fileName, -1, 0, "text too large"}, message, size);
            return false;
        }
        // Problems are reported through the collectors; libprotobuf's own log lines (such as
        // the warning for a file without a syntax statement) would only repeat them on stderr.
        gp::LogSilencer quiet;
        FirstError first;
        gp::compiler::SourceLocationTable locations;
        ImportDatabase imports(db, fileName, text, locations, first);
        BuildErrors buildErrors(fileName, locations, first);
        // Declared after the objects it uses so that it is destroyed before them: it holds
        // pointers to imports and buildErrors, which in turn refer to locations and first.
        gp::DescriptorPool pool(&imports, &buildErrors);
        // This one call drives the compilation: the pool asks imports for the file, which parses
        // the text, then for the files it imports, and reports what it cannot resolve to
        // buildErrors.
        const gp::FileDescriptor* file = pool.FindFileByName(fileName);
        if (file == nullptr || first.set) {
            if (!first.set) first.Record(fileName, -1, 0, "could not be compiled");
            WriteMessage(first, message, size);
            return false;
        }
        std::set<const gp::FileDescriptor*> seen;
        std::vector<const gp::FileDescriptor*> order;
        CollectWithImports(file, seen, order);
        // The copies are all made before the first ApplyFile, so a failure up to that point leaves
        // db as it was. Imports are then applied before the files that need them.
        std::vector<gp::FileDescriptorProto> protos(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i]->CopyTo(&protos[i]);
        for (const auto& proto : protos) ApplyFile(db, proto);
        return true;
    } catch (...) {
        // Formats from the caller's name, as building another std::string could throw again.
        if (size > 0)
            std::snprintf(message, size, "%.*s: out of memory", static_cast<int>(name.size()), name.data());
        return false;
    }
}

}  // namespace Orvane::Pb
