#pragma once

#include <atomic>
#include <memory>

namespace orvia::server {

// A request's work stops once nobody waits for its answer. The front marks the worker thread
// for the request it runs; long loops (reading rows, writing them out) ask between rows.
class Cancellation {
public:
    using Flag = std::shared_ptr<const std::atomic_bool>;

    // While it lives, the calling thread works for the request that `gone` belongs to.
    class Scope {
    public:
        explicit Scope(Flag gone);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Flag m_previous;
    };

    // Throws Cancelled when the calling thread's request has lost its client.
    static void check();
};

// What check() throws: the work is dropped and nothing is answered.
struct Cancelled {};

} // namespace orvia::server
