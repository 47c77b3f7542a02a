#include "synth/engine/ObjectStore.h"

#include <cassert>

ObjectStore::ObjectStore (size_t blockBytesToUse, size_t expectedObjects)
    : blockBytes (blockBytesToUse)
{
    destructors.reserve (expectedObjects);
}

ObjectStore::~ObjectStore()
{
    for (auto d = destructors.rbegin(); d != destructors.rend(); ++d)
        d->destroy (d->object);
}

void* ObjectStore::allocate (size_t bytes, size_t alignment)
{
    assert (bytes + alignment <= blockBytes);

    auto offset = (used + alignment - 1) / alignment * alignment;

    if (blocks.empty() || offset + bytes > blockBytes)
    {
        // New blocks come from operator new[], aligned for every fundamental type, and
        // are left unfilled: the pages a store never reaches are never touched.
        blocks.emplace_back (new std::byte[blockBytes]);
        offset = 0;
    }

    used = offset + bytes;
    return blocks.back().get() + offset;
}
