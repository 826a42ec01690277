#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace imaging
{

// Allocator that leaves new bytes uninitialised, so that a buffer about to be filled completely
// (a bitmap a reader decodes into, the resampler's pass between rows and columns) is not first
// written with zeros.
template <class T> struct TDefaultInitAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = TDefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T>&>(*this),
                                                            p, std::forward<Args>(args)...);
    }
};

} // namespace imaging
