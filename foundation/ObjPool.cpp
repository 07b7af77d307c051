#include "foundation/ObjPool.h"

#include "foundation/LockedList.h"

namespace CustomDataStruct {

namespace {

LockedList<ObjPoolBase>& poolList() {
    static LockedList<ObjPoolBase> list;
    return list;
}

}  // namespace

// A pool outliving its registration must not be reached through the registry afterwards.
ObjPoolBase::~ObjPoolBase() { poolList().Remove(this); }

void ObjPoolBase::AddInstance(ObjPoolBase* pool) { poolList().Add(pool); }

void ObjPoolBase::Cleanup() {
    for (ObjPoolBase* pool : poolList().TakeAll()) pool->Dispose();
}

int ObjPoolBase::InstanceCount() { return poolList().Size(); }

}  // namespace CustomDataStruct
