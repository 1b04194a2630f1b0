#pragma once

#include <utility>

namespace orvia {

// Calls a hook that may be unset: an unset hook is a step with nothing to do (yet).
template <typename Hook, typename... Args> void callIfSet(const Hook &hook, Args &&...args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

} // namespace orvia
