#include "foundation/ObjPool.h"

#include "foundation/LockedList.h"

namespace CustomDataStruct {

namespace {

LockedList<ObjPoolBase>& instanceList() {
    static LockedList<ObjPoolBase> list;
    return list;
}

}  // namespace

// A pool outliving its registration must not be reached through the registry afterwards.
ObjPoolBase::~ObjPoolBase() { instanceList().Remove(this); }

void ObjPoolBase::AddInstance(ObjPoolBase* pool) { instanceList().Add(pool); }

void ObjPoolBase::Cleanup() {
    for (ObjPoolBase* pool : instanceList().TakeAll()) pool->Dispose();
}

int ObjPoolBase::InstanceCount() { return instanceList().Size(); }

}  // namespace CustomDataStruct
