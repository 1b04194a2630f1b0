#include "server/db/cancellation.h"

#include <utility>

namespace orvia::server {
namespace {

// Per worker thread, for the one request it runs.
thread_local Cancellation::Flag t_gone;

} // namespace

Cancellation::Scope::Scope(Flag gone) : m_previous(std::exchange(t_gone, std::move(gone))) {}

Cancellation::Scope::~Scope()
{
    t_gone = std::move(m_previous);
}

void Cancellation::check()
{
    if (t_gone && t_gone->load(std::memory_order_relaxed))
        throw Cancelled{};
}

} // namespace orvia::server
