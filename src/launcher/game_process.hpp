#pragma once
// The running game as the shared state sees it: something that can be stopped and waited for.

namespace hadrel {

class GameProcess {
public:
    virtual ~GameProcess() = default;
    // Asks the game to stop at once; failures are the caller's to drop.
    virtual void kill() = 0;
    // Waits for the game's end.
    virtual void wait() = 0;
};

}  // namespace hadrel
