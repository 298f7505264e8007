#pragma once
// The running game as the shared state sees it: something that can be stopped, and waited for
// through its handle.

#include "host/process.hpp"

namespace hadrel {

class GameProcess {
public:
    virtual ~GameProcess() = default;
    // Asks the game to stop at once; failures are the caller's to drop.
    virtual void kill() = 0;
    // The same process for waiting and telling it apart (its per-start serial) without owning it:
    // holding the handle keeps nobody from dropping, and so killing, the game.
    virtual host::ProcessHandle handle() const = 0;
};

}  // namespace hadrel
