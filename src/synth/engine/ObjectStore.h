#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

/** Memory for many small objects that are built together and destroyed together: carved
    from a few large blocks instead of one heap allocation each, so that building the
    engine (which hosts do just to scan the plug-in) stays fast and small. Objects are
    destroyed in reverse order of creation when the store goes. */
class ObjectStore
{
public:
    explicit ObjectStore (size_t blockBytes, size_t expectedObjects);
    ~ObjectStore();

    ObjectStore (const ObjectStore&) = delete;
    ObjectStore& operator= (const ObjectStore&) = delete;

    template <typename T, typename... Args>
    T& create (Args&&... args)
    {
        // Places are aligned within blocks that operator new[] aligns this far only.
        static_assert (alignof (T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned types are not supported");

        auto* object = new (allocate (sizeof (T), alignof (T))) T (std::forward<Args> (args)...);
        destructors.push_back ({ object, [] (void* o) { static_cast<T*> (o)->~T(); } });
        return *object;
    }

    size_t size() const noexcept    { return destructors.size(); }

private:
    void* allocate (size_t bytes, size_t alignment);

    struct Destructor
    {
        void* object;
        void (*destroy) (void*);
    };

    const size_t blockBytes;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    size_t used = 0;
    std::vector<Destructor> destructors;
};
