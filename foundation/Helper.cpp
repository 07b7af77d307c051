#include "foundation/Helper.h"

#include "foundation/BetterDelegate.h"
#include "foundation/BetterStringBuilder.h"
#include "foundation/CustomDataStructHelper.h"
#include "foundation/ObjPool.h"
#include "foundation/ValueObject.h"

namespace CustomDataStruct {

void Helper::Startup() { CustomDataStructHelper::Instance(); }

void Helper::Cleanup() {
    BetterDelegate::Cleanup();
    BetterStringBuilder::Cleanup();
    ValueObject::Cleanup();
    ObjPoolBase::Cleanup();
}

std::string Helper::HandleTypeFullName(std::string_view name) {
    // A comma that does not open the next type argument ("],[") starts the assembly part of
    // the current name, which runs to the bracket that closes it (or to the end).
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ',' && !(i + 1 < name.size() && name[i + 1] == '[')) {
            while (i + 1 < name.size() && name[i + 1] != ']') ++i;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace CustomDataStruct
